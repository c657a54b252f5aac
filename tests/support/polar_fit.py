"""Fits a glider polar through three measured points, independently of SkyBench.

Each argument is one case "V1,V2,V3,S1,S2,S3": airspeeds in km/h and sink rates
in m/s. For each case one line is printed: "A B C", the coefficients of the
parabola through the three points of (horizontal speed, sink) in decimetres per
second, y = p*x^2 + q*x + r with y the sink, written as the instrument stores a
polar: A = p * 100000, B = -q * 1000, C = r * 10, each truncated toward zero.
A fourth word "near" follows when a scaled value lies within 1e-6 of a whole
number, where ordinary floating point could truncate to the other side.

The 3x3 system [x^2 x 1] [p q r] = y is solved by Gaussian elimination with
60 decimal digits.
"""
import sys
from decimal import Decimal, getcontext

getcontext().prec = 60


def solve(rows, rhs):
    m = [list(row) + [value] for row, value in zip(rows, rhs)]
    n = len(m)
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        if m[pivot][col] == 0:
            raise ValueError("singular system")
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col:
                f = m[r][col] / m[col][col]
                m[r] = [a - f * b for a, b in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(case):
    words = case.split(",")
    speeds = [Decimal(w) for w in words[:3]]
    sinks = [Decimal(w) for w in words[3:]]
    xs, ys = [], []
    for v, s in zip(speeds, sinks):
        u = v * 25 / 9  # km/h to dm/s
        w = s * 10  # m/s to dm/s
        xs.append((u * u - w * w).sqrt())
        ys.append(w)
    p, q, r = solve([[x * x, x, Decimal(1)] for x in xs], ys)
    scaled = [p * 100000, -q * 1000, r * 10]
    near = any(abs(v - v.to_integral_value()) < Decimal("1e-6") for v in scaled)
    words = [str(int(v)) for v in scaled]  # int() truncates toward zero
    if near:
        words.append("near")
    return " ".join(words)


def main(cases):
    for case in cases:
        print(fit(case))


if __name__ == "__main__":
    main(sys.argv[1:])
