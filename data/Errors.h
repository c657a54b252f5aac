#pragma once
// Exception types raised by the core. Transfer commands return integer result
// codes instead; these are for conversions, streams and files.
#include <stdexcept>
#include <string>

namespace sky {

// A text that does not convert to the number or byte it should hold.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read past the end of a memory stream, or another stream misuse.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be read, written or that is not what it claims to be.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sky
