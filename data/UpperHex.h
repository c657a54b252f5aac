#pragma once
// Bytes as text of two upper-case hexadecimal digits each ("0" to "9",
// "A" to "F"), in order.
#include <string>
#include <string_view>

namespace sky {

std::string UpperHex(std::string_view bytes);

}  // namespace sky
