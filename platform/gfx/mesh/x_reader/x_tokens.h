#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The body of plain .x data (text or binary, past its header) read token by token the way
// assimp's .x parser reads it: the same tokens, numbers and separators over the same bytes, so
// that a walk over the body meets every count where the library meets it (x_counts.h).
namespace gfx::xfile {

// Thrown when the walk refuses the data, with the reason.
struct XRefused {
  std::string reason;
};

class XTokens {
 public:
  // `data` is the whole data; reading starts at `start`. Binary numbers are ints of 4 bytes and
  // floats of `floatBytes` (4 or 8).
  XTokens(std::span<const uint8_t> data, size_t start, bool binary, unsigned floatBytes);

  bool Binary() const { return binary_; }
  // The bytes left to read.
  uint64_t Left() const { return at_ < data_.size() ? data_.size() - at_ : 0; }
  // The fewest bytes that one int and one float of the body take.
  uint64_t IntBytes() const { return binary_ ? 4 : 2; }
  uint64_t FloatBytes() const { return binary_ ? floatBytes_ : 2; }

  // The next token; empty at the end of the data (and, in binary data, at a token the library
  // does not know or a name that runs past the end, where it stops reading too).
  std::string_view Next();
  // A quoted string (text) or a string token (binary).
  std::string_view String();
  uint32_t Int();
  void Float();
  void Floats(uint32_t count);
  // `components` floats, then a separator if there is one (vectors and colours are read so).
  void Vector(uint32_t components);

  // The separator, semicolon or closing brace that must come next.
  void Separator();
  void Semicolon();
  void ClosingBrace();
  // Skips a separator if one comes next (after white space); a semicolon if one comes at once.
  void TestSeparator();
  void SkipSemicolonChar();
  // The head of a data object: an optional name, then an opening brace.
  void Head();

  // Refuses the data, naming the line in text data.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  char At(size_t i) const { return i < data_.size() ? char(data_[i]) : '\0'; }
  uint32_t Word();
  uint32_t DoubleWord();
  // Moves past a binary token's payload of `bytes`, refusing one that runs past the end.
  void SkipPayload(uint64_t bytes, std::string_view what);
  void SkipWhiteSpace();
  void SkipLine();
  // Where a number read as the library's atof reads it ends.
  size_t RealEnd(size_t c) const;
  size_t DigitsEnd(size_t c, bool* overflow) const;

  std::span<const uint8_t> data_;
  size_t at_;
  bool binary_;
  unsigned floatBytes_;
  uint32_t listLeft_ = 0;  // numbers left in the current binary list
  uint32_t line_ = 1;
};

}  // namespace gfx::xfile
