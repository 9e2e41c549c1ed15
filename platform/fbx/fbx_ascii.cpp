// ASCII FBX (6.1 and 7.x): "Name: value, value {" ... "}" with ';' comments. A word that
// ends in ':' names an element; the values after it run, across line breaks, up to the
// next name or brace, which also covers 6.1's long arrays wrapped onto lines that start
// with a comma. 7.x arrays ("*N { a: ... }") parse as an element with an "a" child.
#include "platform/fbx/fbx_document.h"

namespace fbx {
namespace {

const int kMaxDepth = 64;  // see the binary parser

enum class TokenKind { kName, kWord, kString, kComma, kOpen, kClose, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  uint64_t offset = 0;
  uint64_t size = 0;
};

class Tokenizer {
 public:
  Tokenizer(const char* bytes, uint64_t size, std::string& error)
      : bytes_(bytes), size_(size), error_(error) {}

  // False on a string that never closes.
  bool peek(Token& token) {
    if (!hasPeeked_) {
      if (!scan(peeked_)) return false;
      hasPeeked_ = true;
    }
    token = peeked_;
    return true;
  }
  void consume() { hasPeeked_ = false; }
  bool fail(const char* what, uint64_t at) {
    error_ = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool isDelimiter(char c) {
    return isSpace(c) || c == ',' || c == '{' || c == '}' || c == '"' || c == ';' || c == ':';
  }

  void skipBlanks() {
    while (at_ < size_) {
      char c = bytes_[at_];
      if (isSpace(c)) {
        ++at_;
      } else if (c == ';') {
        while (at_ < size_ && bytes_[at_] != '\n') ++at_;
      } else {
        break;
      }
    }
  }

  bool scan(Token& token) {
    skipBlanks();
    token.offset = at_;
    token.size = 0;
    if (at_ >= size_) {
      token.kind = TokenKind::kEnd;
      return true;
    }
    char c = bytes_[at_];
    if (c == ',' || c == '{' || c == '}' || c == ':') {
      token.kind = c == ',' ? TokenKind::kComma : c == '{' ? TokenKind::kOpen
                 : c == '}' ? TokenKind::kClose : TokenKind::kName;  // ':' alone: empty name
      ++at_;
      return true;
    }
    if (c == '"') {
      uint64_t close = at_ + 1;
      while (close < size_ && bytes_[close] != '"') ++close;
      if (close >= size_) return fail("string never closes", at_);
      token.kind = TokenKind::kString;
      token.offset = at_ + 1;
      token.size = close - at_ - 1;
      at_ = close + 1;
      return true;
    }
    while (at_ < size_ && !isDelimiter(bytes_[at_])) ++at_;
    token.size = at_ - token.offset;
    token.kind = TokenKind::kWord;
    if (at_ < size_ && bytes_[at_] == ':') {
      token.kind = TokenKind::kName;
      ++at_;
    }
    return true;
  }

  const char* bytes_;
  uint64_t size_;
  std::string& error_;
  uint64_t at_ = 0;
  Token peeked_;
  bool hasPeeked_ = false;
};

bool parseElements(Tokenizer& tokens, const char* bytes, Element& parent,
                   int depth);

// The values after a name, then the element's children when a brace follows.
bool parseValues(Tokenizer& tokens, const char* bytes, Element& element,
                 int depth) {
  for (;;) {
    Token token;
    if (!tokens.peek(token)) return false;
    switch (token.kind) {
      case TokenKind::kWord:
      case TokenKind::kString: {
        tokens.consume();
        Property property;
        property.type = token.kind == TokenKind::kString ? 'S' : 'N';
        property.offset = token.offset;
        property.size = token.size;
        element.properties.push_back(property);
        break;
      }
      case TokenKind::kComma:
        tokens.consume();
        break;
      case TokenKind::kOpen:
        tokens.consume();
        if (depth >= kMaxDepth) return tokens.fail("elements nested too deeply", token.offset);
        return parseElements(tokens, bytes, element, depth + 1);
      default:
        return true;  // a name or a closing brace: the element ends here
    }
  }
}

// Elements up to the closing brace of `parent` (depth > 0) or the end of the file.
bool parseElements(Tokenizer& tokens, const char* bytes, Element& parent,
                   int depth) {
  for (;;) {
    Token token;
    if (!tokens.peek(token)) return false;
    tokens.consume();
    if (token.kind == TokenKind::kEnd) {
      return depth == 0 || tokens.fail("file ends inside an element", token.offset);
    }
    if (token.kind == TokenKind::kClose) {
      return depth > 0 || tokens.fail("unmatched closing brace", token.offset);
    }
    if (token.kind != TokenKind::kName) return tokens.fail("expected an element name", token.offset);
    parent.children.emplace_back();
    Element& element = parent.children.back();
    element.name.assign(bytes + token.offset, token.size);
    if (!parseValues(tokens, bytes, element, depth)) return false;
  }
}

}  // namespace

bool parseAsciiDocument(Document& document, std::string& error) {
  document.binary = false;
  Tokenizer tokens(document.bytes.get(), document.size, error);
  if (!parseElements(tokens, document.bytes.get(), document.root, 0)) return false;
  const Element* header = findChild(document.root, "FBXHeaderExtension");
  const Element* version = header ? findChild(*header, "FBXVersion") : nullptr;
  int64_t number = 0;
  if (!version || version->properties.empty() ||
      !readInteger(document, version->properties[0], number)) {
    error = "no FBX version in the file header";
    return false;
  }
  if (number < 6000 || number >= 8000) {
    error = "unsupported ASCII FBX version " + std::to_string(number);
    return false;
  }
  document.version = static_cast<uint32_t>(number);
  return true;
}

}  // namespace fbx
