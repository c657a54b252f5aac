#pragma once
// Files of the resources/ folder compiled into the program. The definition is
// generated at configure time (cmake/EmbeddedResources.cmake).
#include <string_view>

namespace sky {

// The bytes of the resource file `name` (its bare file name), or an empty view
// when there is no such resource.
std::string_view EmbeddedResource(std::string_view name);

}  // namespace sky
