/*
 * Walks the body of text or binary .x data with one cursor, `at_`, and throws XRefused where the
 * data breaks the expected form. Next yields raw tokens, and the separator, brace and head checks
 * are built on it; Int and Float share `listLeft_`, the count of numbers left in the binary list
 * they are in. Text numbers take their separator with them, while in binary data the separator
 * checks do nothing. Names and strings are views into the data, which must outlive them.
 */
#include "platform/gfx/mesh/x_reader/x_tokens.h"

#include <algorithm>

namespace gfx::xfile {

namespace {

// The library tests characters with the C locale's classes.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// At gives '\0' past the end, which is no digit, so a loop that tests only this stops there.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsDelimiter(char c) {
  return c == ';' || c == ',' || c == '{' || c == '}';
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The binary format's tokens that stand for themselves.
std::string_view Symbol(uint32_t token) {
  switch (token) {
    case 0x0a:
      return "{";
    case 0x0b:
      return "}";
    case 0x0c:
      return "(";
    case 0x0d:
      return ")";
    case 0x0e:
      return "[";
    case 0x0f:
      return "]";
    case 0x10:
      return "<";
    case 0x11:
      return ">";
    case 0x12:
      return ".";
    case 0x13:
      return ",";
    case 0x14:
      return ";";
    case 0x1f:
      return "template";
    case 0x28:
      return "WORD";
    case 0x29:
      return "DWORD";
    case 0x2a:
      return "FLOAT";
    case 0x2b:
      return "DOUBLE";
    case 0x2c:
      return "CHAR";
    case 0x2d:
      return "UCHAR";
    case 0x2e:
      return "SWORD";
    case 0x2f:
      return "SDWORD";
    case 0x30:
      return "void";
    case 0x31:
      return "string";
    case 0x32:
      return "unicode";
    case 0x33:
      return "cstring";
    case 0x34:
      return "array";
    default:
      return {};
  }
}

constexpr uint32_t kNameToken = 1, kStringToken = 2, kIntegerToken = 3, kGuidToken = 5,
                   kIntListToken = 6, kFloatListToken = 7;

}  // namespace

XTokens::XTokens(std::span<const uint8_t> data, size_t start, bool binary, unsigned floatBytes)
    : data_(data), at_(start), binary_(binary), floatBytes_(floatBytes) {
  if (!binary)
    line_ += uint32_t(std::count(data.begin(), data.begin() + std::ptrdiff_t(start), '\n'));
}

void XTokens::Fail(std::string_view what) const {
  if (binary_) throw XRefused{std::string(what)};
  throw XRefused{"line " + std::to_string(line_) + ": " + std::string(what)};
}

// Reads the low byte first and checks nothing: callers make sure that Left() is at least 2 (4 for
// DoubleWord).
uint32_t XTokens::Word() {
  const uint32_t v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8;
  at_ += 2;
  return v;
}

uint32_t XTokens::DoubleWord() {
  const uint32_t v = uint32_t(data_[at_]) | uint32_t(data_[at_ + 1]) << 8 |
                     uint32_t(data_[at_ + 2]) << 16 | uint32_t(data_[at_ + 3]) << 24;
  at_ += 4;
  return v;
}

void XTokens::SkipPayload(uint64_t bytes, std::string_view what) {
  // Compared with what is left rather than added to `at_` first, so a huge length cannot wrap the
  // cursor.
  if (bytes > Left()) Fail(std::string(what) + " runs past the end of the data");
  at_ += size_t(bytes);
}

void XTokens::SkipLine() {
  while (at_ < data_.size()) {
    const char c = At(at_++);
    if (c == '\n' || c == '\r') {
      ++line_;
      return;
    }
  }
}

void XTokens::SkipWhiteSpace() {
  if (binary_) return;
  for (;;) {
    while (at_ < data_.size() && IsSpace(At(at_))) {
      if (At(at_) == '\n') ++line_;
      ++at_;
    }
    if (at_ >= data_.size()) return;
    if ((At(at_) == '/' && At(at_ + 1) == '/') || At(at_) == '#') {
      SkipLine();
    } else {
      return;
    }
  }
}

std::string_view XTokens::Next() {
  const auto bytes = [this](size_t from, size_t count) {
    return std::string_view(reinterpret_cast<const char*>(data_.data()) + from, count);
  };
  if (!binary_) {
    SkipWhiteSpace();
    if (at_ >= data_.size()) return {};
    const size_t start = at_;
    while (at_ < data_.size() && !IsSpace(At(at_))) {
      if (IsDelimiter(At(at_))) {
        // A delimiter is a token only at the start; after other characters it ends the word and
        // waits for the next call, so `Mesh{` gives `Mesh`, then `{`.
        if (at_ == start) ++at_;
        break;
      }
      ++at_;
    }
    return bytes(start, at_ - start);
  }

  if (Left() < 2) return {};
  const uint32_t token = Word();
  switch (token) {
    case kNameToken: {
      if (Left() < 4) return {};
      const uint32_t length = DoubleWord();
      // The library ends its reading at a name that does not fit.
      if (int32_t(length) < 0 || length > Left()) return {};
      at_ += length;
      return bytes(at_ - length, length);
    }
    case kStringToken: {
      if (Left() < 4) return {};
      const uint32_t length = DoubleWord();
      // A length with its top bit set passes this test and is left to SkipPayload, which refuses
      // it if it does not fit.
      if (int32_t(length) >= 0 && length > Left()) return {};
      // The string and the separator token after it.
      SkipPayload(uint64_t{length} + 2, "a string");
      return bytes(at_ - length - 2, length);
    }
    case kIntegerToken:
      SkipPayload(4, "an integer");
      return "<integer>";
    case kGuidToken:
      SkipPayload(16, "a GUID");
      return "<guid>";
    case kIntListToken:
    case kFloatListToken: {
      if (Left() < 4) return {};
      const uint64_t count = DoubleWord();
      SkipPayload(count * (token == kIntListToken ? 4 : floatBytes_), "a list of numbers");
      return token == kIntListToken ? "<int_list>" : "<flt_list>";
    }
    default:
      return Symbol(token);
  }
}

std::string_view XTokens::String() {
  if (binary_) return Next();
  SkipWhiteSpace();
  if (at_ >= data_.size() || At(at_) != '"') Fail("a quoted string is expected");
  const size_t start = ++at_;
  while (at_ < data_.size() && At(at_) != '"')
    ++at_;
  // No escapes are known: the first quotation mark ends the string, and the semicolon must follow
  // it at once. For `"a.bmp";` the cursor then moves two past the closing mark's place, and the
  // view takes the 5 characters between the marks.
  if (at_ + 1 >= data_.size() || At(at_ + 1) != ';')
    Fail("a string does not end in a quotation mark and a semicolon");
  at_ += 2;
  return std::string_view(reinterpret_cast<const char*>(data_.data()) + start, at_ - 2 - start);
}

uint32_t XTokens::Int() {
  if (binary_) {
    // A list's head is read only when the last list is used up: a list of 3 sets `listLeft_` to 3,
    // and the next two calls take their numbers without a head. Any other token counts as the head
    // of a single number.
    if (listLeft_ == 0 && Left() >= 2) {
      if (Word() == kIntListToken && Left() >= 4) {
        listLeft_ = DoubleWord();
        if (uint64_t{listLeft_} * 4 > Left())
          Fail("a list of integers runs past the end of the data");
      } else {
        listLeft_ = 1;
      }
    }
    --listLeft_;
    if (Left() >= 4) return DoubleWord();
    at_ = data_.size();
    return 0;
  }
  SkipWhiteSpace();
  const bool negative = At(at_) == '-';
  if (negative) ++at_;
  if (!IsDigit(At(at_))) Fail("a number is expected");
  // Digits past 32 bits wrap (4294967297 gives 1), and a minus sign negates within 32 bits (-1
  // gives 4294967295).
  uint32_t n = 0;
  while (at_ < data_.size() && IsDigit(At(at_)))
    n = n * 10 + uint32_t(At(at_++) - '0');
  Separator();
  return negative ? 0u - n : n;
}

size_t XTokens::DigitsEnd(size_t c, bool* overflow) const {
  // The library's conversion gives up at a value past 64 bits without moving.
  const size_t start = c;
  uint64_t value = 0;
  for (; IsDigit(At(c)); ++c) {
    const uint64_t next = value * 10 + uint64_t(At(c) - '0');
    // 18446744073709551616 wraps to 0 at its last digit; the cursor then stays before the digits,
    // and the separator check after the number refuses the data.
    if (next < value) {
      *overflow = true;
      return start;
    }
    value = next;
  }
  return c;
}

size_t XTokens::RealEnd(size_t c) const {
  const auto named = [this](size_t at, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i)
      if (Lower(At(at + i)) != name[i]) return false;
    return true;
  };
  if (At(c) == '-' || At(c) == '+') ++c;
  if (named(c, "nan")) return c + 3;
  if (named(c, "inf")) return named(c + 3, "inity") ? c + 8 : c + 3;
  // A comma works as a decimal point too.
  const auto point = [this](size_t at) {
    // The digit must follow directly: `1,5` is one number, but `1, 5` is two with a separator
    // between them.
    return (At(at) == '.' || At(at) == ',') && IsDigit(At(at + 1));
  };
  if (!IsDigit(At(c)) && !point(c)) Fail("a number is expected");
  bool overflow = false;
  if (At(c) != '.' && At(c) != ',') c = DigitsEnd(c, &overflow);
  if (point(c)) {
    for (++c; IsDigit(At(c));)
      ++c;
  } else if (At(c) == '.') {
    ++c;
  }
  if (At(c) == 'e' || At(c) == 'E') {
    ++c;
    if (At(c) == '-' || At(c) == '+') ++c;
    if (!IsDigit(At(c))) Fail("a number is expected");
    c = DigitsEnd(c, &overflow);
  }
  return c;
}

// Moves past one float without keeping its value; binary lists are counted as in Int, with
// `floatBytes_` for each number.
void XTokens::Float() {
  if (binary_) {
    if (listLeft_ == 0 && Left() >= 2) {
      if (Word() == kFloatListToken && Left() >= 4) {
        listLeft_ = DoubleWord();
        if (uint64_t{listLeft_} * floatBytes_ > Left())
          Fail("a list of floats runs past the end of the data");
      } else {
        listLeft_ = 1;
      }
    }
    --listLeft_;
    at_ = Left() >= floatBytes_ ? at_ + floatBytes_ : data_.size();
    return;
  }
  SkipWhiteSpace();
  const auto startsWith = [this](std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      if (At(at_ + i) != text[i]) return false;
    return true;
  };
  // What some exporters write for NaN; the library skips nine characters for either spelling.
  if (startsWith("-1.#IND00") || startsWith("1.#IND00")) {
    // The second spelling has eight characters, so the ninth may lie past the end of the data;
    // Left and At allow for that.
    at_ += 9;
  } else if (startsWith("1.#QNAN0")) {
    at_ += 8;
  } else {
    at_ = RealEnd(at_);
  }
  Separator();
}

// In binary data the loop runs to `count` even when no bytes are left, as Float then refuses
// nothing; text data is refused at the first missing number.
void XTokens::Floats(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    Float();
}

// Each text float has taken its own separator, so the test takes one more: with three components,
// the last semicolon of `1;2;3;;`.
void XTokens::Vector(uint32_t components) {
  Floats(components);
  TestSeparator();
}

void XTokens::Separator() {
  if (binary_) return;
  const std::string_view t = Next();
  if (t != "," && t != ";") Fail("a separator (';' or ',') is expected");
}

void XTokens::Semicolon() {
  if (!binary_ && Next() != ";") Fail("a semicolon is expected");
}

void XTokens::ClosingBrace() {
  if (Next() != "}") Fail("a closing brace is expected");
}

void XTokens::TestSeparator() {
  if (binary_) return;
  SkipWhiteSpace();
  if (At(at_) == ';' || At(at_) == ',') ++at_;
}

void XTokens::SkipSemicolonChar() {
  if (!binary_ && at_ < data_.size() && At(at_) == ';') ++at_;
}

void XTokens::Head() {
  // The second Next runs only when the first token is not a brace; that first token is then taken
  // as the name, whatever it is.
  if (Next() != "{" && Next() != "{") Fail("an opening brace is expected");
}

}  // namespace gfx::xfile
