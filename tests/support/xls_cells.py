"""Prints the cells of an Excel workbook as python3-xlrd reads them.

One line "book BIFF CODEPAGE" (BIFF 5 for Excel 5 and 95, 8 for Excel 97-2003;
CODEPAGE -1 when the workbook names none), then per worksheet "sheet NAME" and one line per
cell with a value, by row and then by column: "cell ROW COL KIND VALUE", KIND
n (VALUE: the double's 8 little-endian bytes in hex), t (the text's UTF-8 bytes
in hex, "-" when empty), b (0 or 1) or e (the error code). Names are UTF-8 in hex.
"""
import struct
import sys

import xlrd


def hexed(text):
    return text.encode("utf-8").hex() or "-"


def main(path):
    book = xlrd.open_workbook(path)
    codepage = -1 if book.codepage is None else book.codepage
    print("book", 8 if book.biff_version >= 80 else 5, codepage)
    for sheet in book.sheets():
        print("sheet", hexed(sheet.name))
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                kind = sheet.cell_type(r, c)
                value = sheet.cell_value(r, c)
                if kind in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    print("cell", r, c, "n", struct.pack("<d", value).hex())
                elif kind == xlrd.XL_CELL_TEXT:
                    print("cell", r, c, "t", hexed(value))
                elif kind == xlrd.XL_CELL_BOOLEAN:
                    print("cell", r, c, "b", int(value))
                elif kind == xlrd.XL_CELL_ERROR:
                    print("cell", r, c, "e", int(value))


if __name__ == "__main__":
    main(sys.argv[1])
