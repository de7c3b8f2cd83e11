// A value of any of the runtime's kinds, for the routines that accept more than one kind
// (or none): nothing, text, number, date, timestamp, logical, list, keyed list, code block,
// object, function reference and pointer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/date.h"

// A number and the count of decimals it carries; a number held as an integer carries none.
struct Number {
  double value = 0;
  int decimals = 0;
};

// A date (possibly empty) and a time of day in milliseconds since midnight.
struct Timestamp {
  date::Date date;
  std::int64_t milliseconds = 0;
};

struct CodeBlock {};

struct Object {
  std::string class_name;
};

struct FunctionReference {
  std::string name;
};

struct Pointer {
  const void* address = nullptr;
};

class Value;
using List = std::vector<Value>;
struct KeyedEntry;
using KeyedList = std::vector<KeyedEntry>;

class Value {
 public:
  using Storage = std::variant<std::monostate, std::string, Number, date::Date, Timestamp, bool,
                               List, KeyedList, CodeBlock, Object, FunctionReference, Pointer>;

  Value() = default;  // nothing
  Value(std::string text);
  Value(const char* text);
  Value(int number);
  Value(Number number);
  Value(date::Date date);
  Value(Timestamp timestamp);
  Value(bool logical);
  Value(List list);
  Value(KeyedList keyed);
  Value(CodeBlock block);
  Value(Object object);
  Value(FunctionReference function);
  Value(Pointer pointer);

  bool IsNothing() const { return std::holds_alternative<std::monostate>(storage_); }

  // The value when it is of kind T, else nullptr.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&storage_);
  }

  const Storage& storage() const { return storage_; }

 private:
  Storage storage_;
};

struct KeyedEntry {
  Value key;
  Value value;
};

// Defined here, where KeyedEntry is complete: building the variant instantiates the destructor
// of every alternative, and the keyed list's needs its element type whole.
inline Value::Value(std::string text) : storage_(std::move(text)) {}
inline Value::Value(const char* text) : storage_(std::string(text)) {}
inline Value::Value(int number) : storage_(Number{static_cast<double>(number), 0}) {}
inline Value::Value(Number number) : storage_(number) {}
inline Value::Value(date::Date date) : storage_(date) {}
inline Value::Value(Timestamp timestamp) : storage_(timestamp) {}
inline Value::Value(bool logical) : storage_(logical) {}
inline Value::Value(List list) : storage_(std::move(list)) {}
inline Value::Value(KeyedList keyed) : storage_(std::move(keyed)) {}
inline Value::Value(CodeBlock block) : storage_(block) {}
inline Value::Value(Object object) : storage_(std::move(object)) {}
inline Value::Value(FunctionReference function) : storage_(std::move(function)) {}
inline Value::Value(Pointer pointer) : storage_(pointer) {}
