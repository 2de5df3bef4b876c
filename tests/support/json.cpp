/*
 * Parses JSON by recursive descent over one string. The reader's offset is the only state: each
 * step moves it forward, and value() picks a branch by the next character and calls itself for
 * nested items and fields. A failure throws with the offset reached, so no partial value gets out.
 */
#include "json.h"

#include <cstdlib>

namespace json {

namespace {

struct Reader {
  const std::string& s;
  size_t at = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at));
  }
  void blanks() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) at++;
  }
  bool take(char c) {
    blanks();
    if (at < s.size() && s[at] == c) {
      at++;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected '") + c + "'");
  }
  bool word(const char* w) {
    const std::string text = w;
    // value() calls this only with the offset inside the text, which compare requires. Text that
    // ends within the word compares unequal.
    if (s.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  }

  // Four hex digits give at most 0xFFFF, so three bytes are enough. For example 0xE9 takes the
  // two-byte branch and becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | code >> 6);
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xE0 | code >> 12);
      out += char(0x80 | (code >> 6 & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }

  std::string string() {
    // Blanks are skipped before the opening quote only; after it they belong to the string.
    expect('"');
    std::string out;
    while (at < s.size() && s[at] != '"') {
      const unsigned char c = static_cast<unsigned char>(s[at++]);
      if (c < 0x20) fail("control character in a string");
      if (c != '\\') {
        out += char(c);
        continue;
      }
      if (at >= s.size()) fail("string cut short");
      const char e = s[at++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at + 4 > s.size()) fail("\\u cut short");
          appendUtf8(out, unsigned(std::stoul(s.substr(at, 4), nullptr, 16)));
          at += 4;
          break;
        }
        default: fail("unknown escape");
      }
    }
    if (at >= s.size()) fail("string cut short");
    at++;
    return out;
  }

  Value value() {
    blanks();
    Value v;
    if (at >= s.size()) fail("value expected");
    const char c = s[at];
    if (c == '{') {
      at++;
      v.kind = Value::Object;
      // The empty object is settled here because the loop below demands a field after the brace
      // and after each comma, which also makes a trailing comma fail.
      if (take('}')) return v;
      do {
        blanks();
        const std::string name = string();
        expect(':');
        // emplace leaves an existing field alone and reports false, so without this test a
        // repeated name would go unnoticed.
        if (!v.fields.emplace(name, value()).second) fail("field \"" + name + "\" twice");
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      at++;
      v.kind = Value::Array;
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      v.kind = Value::String;
      v.text = string();
    } else if (word("true") || word("false")) {
      v.kind = Value::Bool;
      // The offset is already past the word: "true" ends in "ue" and "false" in "se", so the
      // letter before the last tells them apart.
      v.boolean = s[at - 1] == 'e' && s[at - 2] == 'u';
    } else if (word("null")) {
      v.kind = Value::Null;
    } else {
      char* end = nullptr;
      v.kind = Value::Number;
      v.number = std::strtod(s.c_str() + at, &end);
      // An end pointer that has not moved means no number starts here, which also catches stray
      // characters such as a bracket after a comma.
      if (end == s.c_str() + at) fail("value expected");
      at = size_t(end - s.c_str());
    }
    return v;
  }
};

}  // namespace

Value parse(const std::string& text) {
  Reader r{text};
  Value v = r.value();
  r.blanks();
  if (r.at != text.size()) r.fail("text after the value");
  return v;
}

}  // namespace json
