// A small JSON reader for the checker's tests: enough to read its report
// back and to fail on anything that is not well-formed JSON.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace json {

struct Value {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> fields;

  // Throws when the field is missing: a test that reads one expects it.
  const Value& operator[](const std::string& name) const {
    auto it = fields.find(name);
    if (kind != Object || it == fields.end()) throw std::runtime_error("no field \"" + name + "\"");
    return it->second;
  }
  const Value& operator[](size_t i) const {
    if (kind != Array || i >= items.size())
      throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  bool has(const std::string& name) const { return kind == Object && fields.count(name) != 0; }
  int integer() const { return int(number); }
};

// Throws std::runtime_error, naming the offset, on malformed input.
Value parse(const std::string& text);

}  // namespace json
