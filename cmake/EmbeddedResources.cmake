# Turns the files under resources/ into byte arrays that the core can read
# without a resource system: generated/EmbeddedResources.cpp defines
# sky::EmbeddedResource(name), returning the file's bytes or an empty view.
file(GLOB EMBEDDED_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(_gen ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
set(_body "")
set(_table "")
set(_index 0)
foreach(_file IN LISTS EMBEDDED_FILES)
  get_filename_component(_name ${_file} NAME)
  file(READ ${_file} _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _body "static const unsigned char kRes${_index}[] = {${_bytes} 0};\n")
  string(APPEND _table "    {\"${_name}\", {reinterpret_cast<const char*>(kRes${_index}), sizeof(kRes${_index}) - 1}},\n")
  math(EXPR _index "${_index} + 1")
endforeach()
file(CONFIGURE OUTPUT ${_gen} CONTENT "// Generated from resources/ at configure time.
#include <string_view>
#include <utility>
namespace sky {
@_body@
std::string_view EmbeddedResource(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTable[] = {
@_table@    {\"\", {}}};
  for (const auto& [n, bytes] : kTable)
    if (!n.empty() && n == name) return bytes;
  return {};
}
}  // namespace sky
" @ONLY)
target_sources(skybench_core PRIVATE ${_gen})
