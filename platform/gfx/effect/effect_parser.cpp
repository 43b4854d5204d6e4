/*
 * Turns the text of an effect file into an EffectDesc in three steps: SplitCode lifts the GLSL
 * blocks out and leaves blank lines in their place, Tokenizer and Parser read the declarations
 * that remain, and Check compares names across the whole result. Check comes last because a
 * sampler or pass may name something declared further down. Errors travel as a SyntaxError with a
 * line of the file, which ParseEffect turns into its message. Tokens are views into the
 * declarations string, so that string has to live until parsing ends.
 */
#include "platform/gfx/effect/effect_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/gfx/effect/effect_names.h"

namespace gfx {

namespace {

constexpr std::string_view kFirstLine = "#vornview effect 1";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Expects a single line, as '\n' is not among the stripped characters. Stripping '\r' lets files
// with CRLF line ends match the first line and "endcode". A blank line gives an empty view.
std::string_view Trim(std::string_view s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// Thrown inside the parser only, caught by ParseEffect.
struct SyntaxError {
  // Counted from 1 in the whole file, not within a block, so it goes into the message unchanged.
  int line;
  std::string message;
};

struct Token {
  enum class Kind { Word, Number, Punct, End };
  Kind kind = Kind::End;
  // A view into the tokenized text, which must outlive the token; empty for End.
  std::string_view text;
  // Set for Number tokens only. A double holds every 32-bit integer exactly, so a value such as
  // 0xFF8040C0 reaches StateValue without loss.
  double number = 0;
  int line = 0;
};

class Tokenizer {
 public:
  Tokenizer(std::string_view text, int firstLine) : text_(text), line_(firstLine) {}

  std::vector<Token> All() {
    std::vector<Token> tokens;
    for (Token t = Next(); t.kind != Token::Kind::End; t = Next())
      tokens.push_back(t);
    // The closing End token gives errors at the end of the text a line to report, and gives Parser
    // a place to stop: Peek indexes the list without a bounds check.
    tokens.push_back({Token::Kind::End, {}, 0, line_});
    return tokens;
  }

 private:
  Token Next() {
    SkipSpaceAndComments();
    Token t;
    t.line = line_;
    if (at_ >= text_.size()) return t;
    const char c = text_[at_];
    const size_t start = at_;
    // The casts matter where char is signed: a byte of a UTF-8 sequence would be negative, and
    // passing that to isalpha is undefined.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (at_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
        ++at_;
      t.kind = Token::Kind::Word;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      // A leading '-' belongs to the number, since the format has no arithmetic.
      t.kind = Token::Kind::Number;
      t.number = ReadNumber();
    } else if (std::strchr("{}[]=;,|", c)) {
      // One character per token, which lets IsPunct compare text[0] alone. strchr also finds the
      // terminating zero of its list, so a zero byte would pass for punctuation; ParseEffect turns
      // such text away beforehand.
      ++at_;
      t.kind = Token::Kind::Punct;
    } else {
      throw SyntaxError{line_, std::string("unexpected character '") + c + "'"};
    }
    t.text = text_.substr(start, at_ - start);
    return t;
  }

  double ReadNumber() {
    const size_t start = at_;
    // The prefix is skipped by hand because from_chars accepts no 0x in base 16, and its
    // floating-point form would stop after the 0. A value above 32 bits is reported as an error,
    // not cut short.
    if (text_.substr(at_, 2) == "0x" || text_.substr(at_, 2) == "0X") {
      uint32_t value = 0;
      const auto [end, ec] =
          std::from_chars(text_.data() + at_ + 2, text_.data() + text_.size(), value, 16);
      if (ec != std::errc() || end == text_.data() + at_ + 2)
        throw SyntaxError{line_, "bad hexadecimal number"};
      at_ = size_t(end - text_.data());
      return value;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
    // from_chars also reads "-inf" and "-nan", which get here through their leading '-'; isfinite
    // turns them down.
    if (ec != std::errc() || !std::isfinite(value))
      throw SyntaxError{line_, "bad number '" + std::string(text_.substr(start, 12)) + "'"};
    at_ = size_t(end - text_.data());
    return value;
  }

  // Loops because spaces and comments may alternate, and leaves at_ on the first character of a
  // token or at the end. Newlines are counted here alone, which is enough because no token
  // contains one.
  void SkipSpaceAndComments() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_, ++at_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        // Stops on the newline without consuming it, so that the next round counts the line.
        while (at_ < text_.size() && text_[at_] != '\n')
          ++at_;
      } else if (text_.substr(at_, 2) == "/*") {
        const int startLine = line_;
        at_ += 2;
        while (at_ < text_.size() && text_.substr(at_, 2) != "*/")
          line_ += text_[at_++] == '\n';
        if (at_ >= text_.size()) throw SyntaxError{startLine, "unterminated comment"};
        at_ += 2;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_;
};

// Recursive descent with one token of lookahead. Each reading method starts on the first token of
// its construct and leaves at_ just behind the last one, or throws.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Any word but the two keywords is taken as the start of a parameter, so a misspelt "tecnique"
  // is reported as an unknown parameter type.
  void Declarations(EffectDesc& desc) {
    while (Peek().kind != Token::Kind::End) {
      const Token& t = Peek();
      if (IsWord("sampler"))
        desc.samplers.push_back(Sampler());
      else if (IsWord("technique"))
        desc.techniques.push_back(Technique());
      else if (t.kind == Token::Kind::Word)
        desc.parameters.push_back(Parameter());
      else
        throw SyntaxError{t.line, "expected a declaration"};
    }
  }

 private:
  const Token& Peek() const { return tokens_[at_]; }
  // Does not move past End, so reading a cut-off file keeps yielding End until a caller's check
  // throws. The returned reference stays valid because tokens_ is not changed after construction.
  const Token& Take() {
    const Token& t = tokens_[at_];
    if (t.kind != Token::Kind::End) ++at_;
    return t;
  }
  bool IsWord(std::string_view word) const {
    return Peek().kind == Token::Kind::Word && EqualsIgnoringCase(Peek().text, word);
  }
  bool IsPunct(char c) const { return Peek().kind == Token::Kind::Punct && Peek().text[0] == c; }
  // The error carries the line of the token found instead: a ';' missing at a line's end is
  // reported where the next token stands.
  void Expect(char c) {
    if (!IsPunct(c)) throw SyntaxError{Peek().line, std::string("expected '") + c + "'"};
    Take();
  }
  // Accepts any word, keywords included; `what` completes the message "expected ...".
  std::string Name(const char* what) {
    if (Peek().kind != Token::Kind::Word)
      throw SyntaxError{Peek().line, std::string("expected ") + what};
    return std::string(Take().text);
  }
  double Number() {
    if (Peek().kind != Token::Kind::Number) throw SyntaxError{Peek().line, "expected a number"};
    return Take().number;
  }

  // Reads type and name, then the optional parts in a fixed order: second texture name, array
  // size, default values.
  EffectParamDesc Parameter() {
    static const std::pair<const char*, EffectParamType> kTypes[] = {
        {"float", EffectParamType::Float},       {"float2", EffectParamType::Float2},
        {"float3", EffectParamType::Float3},     {"float4", EffectParamType::Float4},
        {"float4x4", EffectParamType::Float4x4}, {"texture", EffectParamType::Texture}};
    EffectParamDesc p;
    p.line = Peek().line;
    const std::string type = Name("a parameter type");
    bool known = false;
    for (auto [name, value] : kTypes)
      if (EqualsIgnoringCase(type, name)) p.type = value, known = true;
    if (!known) throw SyntaxError{p.line, "unknown parameter type '" + type + "'"};
    p.name = Name("a parameter name");
    // For other types a comma is left in place and fails at the closing ';', so "float a, b;" is
    // an error.
    if (p.type == EffectParamType::Texture && IsPunct(',')) {
      Take();
      p.secondName = Name("a second texture name");
    }
    if (IsPunct('[')) {
      Take();
      const double n = Number();
      // Tested while still a double, because converting one that does not fit uint32_t is
      // undefined. 2.5 fails the comparison with its floor.
      if (n < 1 || n > 256 || n != std::floor(n))
        throw SyntaxError{p.line, "array sizes run from 1 to 256"};
      p.arraySize = uint32_t(n);
      Expect(']');
    }
    if (p.type == EffectParamType::Texture && p.arraySize)
      throw SyntaxError{p.line, "textures cannot be arrays"};
    // The number of floats in the whole parameter: float2 with [4] gives 2 * 4 = 8. An arraySize
    // of 0 means no array and counts as one element.
    const size_t count = size_t(ComponentCount(p.type)) * std::max(p.arraySize, 1u);
    if (IsPunct('=')) {
      Take();
      if (p.type == EffectParamType::Texture)
        throw SyntaxError{p.line, "textures have no default value"};
      if (IsWord("identity")) {
        Take();
        if (p.type != EffectParamType::Float4x4)
          throw SyntaxError{p.line, "only a float4x4 can be the identity"};
        // Indices 0, 5, 10 and 15 form the diagonal, the same in row and column order. One matrix
        // is written; in an array the later elements get zeros from the resize below.
        for (int i = 0; i < 16; ++i)
          p.values.push_back(i % 5 == 0 ? 1.0f : 0.0f);
      } else {
        p.values.push_back(float(Number()));
        while (IsPunct(',')) {
          Take();
          p.values.push_back(float(Number()));
        }
      }
      if (p.values.size() > count)
        throw SyntaxError{p.line, "more default values than '" + p.name + "' holds"};
    }
    // Pads to full size: float2 Offsets[4] = 0.5, 0 ends up as 0.5 and seven zeros. The check
    // above must come first, since resize would silently drop surplus values. A texture has a
    // count of 0 and keeps none.
    p.values.resize(count, 0.0f);
    Expect(';');
    return p;
  }

  // A state value: names of the state's kind or numbers, joined with '|'.
  uint32_t StateValue(EffectValueKind kind) {
    // Parts are joined by OR, so 1 | 4 gives 5. Names and numbers may be mixed for any kind.
    uint32_t value = 0;
    for (;;) {
      const Token& t = Take();
      if (t.kind == Token::Kind::Number) {
        // 4294967295 is the largest uint32_t, so every value that passes converts exactly; -1 and
        // 0.5 do not pass.
        if (t.number < 0 || t.number > 4294967295.0 || t.number != std::floor(t.number))
          throw SyntaxError{t.line, "state values are whole numbers from 0"};
        value |= uint32_t(t.number);
      } else if (t.kind == Token::Kind::Word) {
        const auto named = FindValueName(kind, t.text);
        if (!named) throw SyntaxError{t.line, "unknown value '" + std::string(t.text) + "'"};
        value |= *named;
      } else {
        throw SyntaxError{t.line, "expected a value"};
      }
      if (!IsPunct('|')) return value;
      Take();
    }
  }

  // Takes exactly four, unlike parameter defaults, which may stop early.
  std::array<float, 4> FourNumbers() {
    std::array<float, 4> v{};
    for (int i = 0; i < 4; ++i) {
      if (i) Expect(',');
      v[i] = float(Number());
    }
    return v;
  }

  EffectSamplerDesc Sampler() {
    EffectSamplerDesc s;
    s.line = Take().line;
    s.name = Name("a sampler name");
    Expect('{');
    // A missing '}' cannot loop forever: at End, Name throws.
    while (!IsPunct('}')) {
      const int line = Peek().line;
      const std::string key = Name("a sampler state");
      Expect('=');
      // Texture and Unset fill fields of their own, so they are matched before the state names.
      // The texture name is merely stored here, as its parameter may follow later; Check looks it
      // up.
      if (EqualsIgnoringCase(key, "Texture")) {
        s.texture = Name("a texture parameter");
      } else if (EqualsIgnoringCase(key, "Unset")) {
        s.unset = FourNumbers();
      } else if (const auto state = FindSamplerStateName(key)) {
        // States are appended in file order, and a state set twice is stored twice.
        s.states.emplace_back(state->state, StateValue(state->kind));
      } else {
        throw SyntaxError{line, "unknown sampler state '" + key + "'"};
      }
      Expect(';');
    }
    Expect('}');
    return s;
  }

  EffectTechniqueDesc Technique() {
    EffectTechniqueDesc t;
    t.line = Take().line;
    t.name = Name("a technique name");
    Expect('{');
    while (!IsPunct('}')) {
      if (!IsWord("pass")) throw SyntaxError{Peek().line, "expected 'pass'"};
      EffectPassDesc p;
      p.line = Take().line;
      // The pass name is optional, and Check does not ask for it to be unique.
      if (Peek().kind == Token::Kind::Word) p.name = std::string(Take().text);
      Expect('{');
      while (!IsPunct('}')) {
        const int line = Peek().line;
        const std::string key = Name("a render state");
        Expect('=');
        if (EqualsIgnoringCase(key, "Vertex")) {
          p.vertex = Name("a code block name");
        } else if (EqualsIgnoringCase(key, "Fragment")) {
          p.fragment = Name("a code block name");
        } else if (const auto state = FindRenderStateName(key)) {
          p.states.emplace_back(state->state, StateValue(state->kind));
        } else {
          throw SyntaxError{line, "unknown render state '" + key + "'"};
        }
        Expect(';');
      }
      Expect('}');
      t.passes.push_back(std::move(p));
    }
    Expect('}');
    return t;
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
};

// Splits the text into declarations (code lines left out, so that line numbers stay) and
// code blocks.
std::string SplitCode(std::string_view text, int firstLine, EffectDesc& desc) {
  std::string declarations;
  EffectCodeDesc* open = nullptr;
  int openLine = 0;
  int line = firstLine;
  // With <= the loop runs once more for an empty remainder, so empty text still yields one line.
  // The last line sets `at` to size + 1, which ends the loop.
  for (size_t at = 0; at <= text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(at, end - at);
    const std::string_view trimmed = Trim(raw);
    at = end + 1;
    // Inside a block nothing but a lone "endcode" has a meaning, so GLSL lines may begin with
    // "code".
    if (open) {
      if (trimmed == "endcode") {
        open = nullptr;
      } else {
        open->text.append(raw);
        open->text += '\n';
      }
      // Runs for the endcode line as well; leaving out one newline would move all later error
      // lines up by one.
      declarations += '\n';
      continue;
    }
    // A space or the line's end must follow "code", so that a word like codeScale does not open a
    // block.
    const bool isCode =
        trimmed.starts_with("code") &&
        (trimmed.size() == 4 || std::isspace(static_cast<unsigned char>(trimmed[4])));
    if (!isCode) {
      declarations.append(raw);
      declarations += '\n';
      continue;
    }
    Tokenizer words(trimmed.substr(4), line);
    // The End token counts too, so sizes are one above the number of words: "common" gives 2,
    // "vertex NAME" 3, "fragment NAME cost 12" 5. It also makes parts[0] exist for a bare "code".
    const std::vector<Token> parts = words.All();
    EffectCodeDesc code;
    code.firstLine = line + 1;
    const auto stage = [&](std::string_view word) {
      return EqualsIgnoringCase(parts[0].text, word);
    };
    if (parts.size() == 2 && stage("common")) {
      code.stage = EffectCodeDesc::Stage::Common;
    } else if (parts.size() == 3 && stage("vertex") && parts[1].kind == Token::Kind::Word) {
      code.stage = EffectCodeDesc::Stage::Vertex;
      code.name = std::string(parts[1].text);
    } else if ((parts.size() == 3 || parts.size() == 5) && stage("fragment") &&
               parts[1].kind == Token::Kind::Word) {
      code.stage = EffectCodeDesc::Stage::Fragment;
      code.name = std::string(parts[1].text);
      if (parts.size() == 5) {
        const double cost = parts[3].number;
        if (!EqualsIgnoringCase(parts[2].text, "cost") || parts[3].kind != Token::Kind::Number ||
            !(cost >= 1 && cost <= EffectCodeDesc::kMostCost) || cost != std::floor(cost))
          throw SyntaxError{line, "expected 'cost N' after the name, N a whole number from 1 to " +
                                      std::to_string(EffectCodeDesc::kMostCost)};
        code.cost = uint32_t(cost);
      }
    } else {
      throw SyntaxError{line,
                        "expected 'code common', 'code vertex NAME' or 'code fragment NAME [cost "
                        "N]'"};
    }
    if (!code.name.empty()) {
      // Name and stage are compared together, so a vertex and a fragment block may share a name.
      // Common blocks have no name and may be repeated.
      for (const EffectCodeDesc& other : desc.code)
        if (other.name == code.name && other.stage == code.stage)
          throw SyntaxError{line, "code '" + code.name + "' is declared twice"};
    }
    desc.code.push_back(std::move(code));
    // The pointer into the vector stays good because nothing is added to desc.code while a block
    // is open.
    open = &desc.code.back();
    openLine = line;
    declarations += '\n';
  }
  if (open) throw SyntaxError{openLine, "code block without 'endcode'"};
  return declarations;
}

// Blames the later of two equal names. Case counts, so Color and color may both exist.
template <typename T>
void CheckUnique(const std::vector<T>& items, const char* what) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (items[i].name == items[j].name)
        throw SyntaxError{items[i].line,
                          std::string(what) + " '" + items[i].name + "' is declared twice"};
}

template <typename T>
void CheckNotReserved(const std::vector<T>& items) {
  for (const T& item : items)
    if (item.name.starts_with("gfx_"))
      throw SyntaxError{item.line, "names starting with gfx_ are reserved"};
}

// Every parameter name, second names included, with the line that declares it.
std::vector<EffectParamDesc> ParameterNames(const std::vector<EffectParamDesc>& parameters) {
  std::vector<EffectParamDesc> names;
  for (const EffectParamDesc& p : parameters) {
    // A second name becomes an entry of its own with the same type and line, so the checks treat
    // both names alike and "texture A, A;" fails as a duplicate. Size and values stay empty
    // because Check does not read them.
    names.push_back({p.name, {}, p.type, 0, {}, p.line});
    if (!p.secondName.empty()) names.push_back({p.secondName, {}, p.type, 0, {}, p.line});
  }
  return names;
}

void Check(const EffectDesc& desc) {
  const std::vector<EffectParamDesc> parameterNames = ParameterNames(desc.parameters);
  CheckNotReserved(parameterNames);
  CheckNotReserved(desc.samplers);
  CheckUnique(parameterNames, "parameter");
  CheckUnique(desc.samplers, "sampler");
  CheckUnique(desc.techniques, "technique");
  for (const EffectSamplerDesc& s : desc.samplers)
    for (const EffectParamDesc& p : parameterNames)
      if (s.name == p.name) throw SyntaxError{s.line, "'" + s.name + "' names a parameter too"};
  if (desc.samplers.size() > size_t(kMaxTextureStages))
    throw SyntaxError{desc.samplers.back().line, "an effect has at most 4 samplers"};
  if (desc.techniques.empty()) throw SyntaxError{1, "an effect needs a technique"};
  for (const EffectSamplerDesc& s : desc.samplers) {
    if (s.texture.empty()) continue;
    bool found = false;
    // The type is tested along with the name, so naming a float parameter fails just like naming
    // none.
    for (const EffectParamDesc& p : parameterNames)
      found |= p.name == s.texture && p.type == EffectParamType::Texture;
    if (!found) throw SyntaxError{s.line, "no texture parameter '" + s.texture + "'"};
  }
  // The stage has to match as well: a pass cannot use a fragment block as its vertex code.
  auto hasCode = [&](const std::string& name, EffectCodeDesc::Stage stage) {
    for (const EffectCodeDesc& c : desc.code)
      if (c.name == name && c.stage == stage) return true;
    return false;
  };
  for (const EffectTechniqueDesc& t : desc.techniques) {
    if (t.passes.empty()) throw SyntaxError{t.line, "technique '" + t.name + "' has no pass"};
    for (const EffectPassDesc& p : t.passes) {
      if (!p.vertex.empty() && !hasCode(p.vertex, EffectCodeDesc::Stage::Vertex))
        throw SyntaxError{p.line, "no vertex code '" + p.vertex + "'"};
      if (!p.fragment.empty() && !hasCode(p.fragment, EffectCodeDesc::Stage::Fragment))
        throw SyntaxError{p.line, "no fragment code '" + p.fragment + "'"};
      // The reverse is allowed: fragment code alone, or neither.
      if (!p.vertex.empty() && p.fragment.empty())
        throw SyntaxError{p.line, "a pass with vertex code needs fragment code"};
    }
  }
}

}  // namespace

// Floats in one element. The 0 for Texture is what leaves a texture parameter without values.
uint32_t ComponentCount(EffectParamType type) {
  switch (type) {
    case EffectParamType::Float:
      return 1;
    case EffectParamType::Float2:
      return 2;
    case EffectParamType::Float3:
      return 3;
    case EffectParamType::Float4:
      return 4;
    case EffectParamType::Float4x4:
      return 16;
    case EffectParamType::Texture:
      return 0;
  }
  return 0;
}

bool IsEffectText(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Only the local view loses the mark. ParseEffect needs no such step, as it drops the whole
  // first line.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const std::string_view first = text.substr(0, text.find('\n'));
  return Trim(first) == kFirstLine;
}

std::optional<EffectDesc> ParseEffect(std::string_view name, std::string_view text,
                                      std::string* error) {
  auto fail = [&](int line, const std::string& message) -> std::optional<EffectDesc> {
    if (error) *error = std::string(name) + "(" + std::to_string(line) + "): " + message;
    return std::nullopt;
  };
  if (!IsEffectText({reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
    return fail(1, std::string("the first line must be '") + std::string(kFirstLine) + "'");
  // Besides the tokenizer's punctuation test, this keeps zero bytes out of the GLSL text.
  if (text.find('\0') != std::string_view::npos) return fail(1, "the text holds a zero byte");
  const size_t firstBreak = text.find('\n');
  const std::string_view rest =
      firstBreak == std::string_view::npos ? std::string_view() : text.substr(firstBreak + 1);
  try {
    EffectDesc desc;
    // Both steps count from 2 because the first line has been cut off.
    const std::string declarations = SplitCode(rest, 2, desc);
    Parser parser(Tokenizer(declarations, 2).All());
    parser.Declarations(desc);
    Check(desc);
    return desc;
  } catch (const SyntaxError& e) {
    return fail(e.line, e.message);
  }
}

}  // namespace gfx
