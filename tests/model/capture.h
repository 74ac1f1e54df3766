// Output of a console stream collected into a string for one scope.
#pragma once
#include "base/ostream.h"
#include "base/stringstream.h"
#include <string>

class StreamCapture {
public:
  explicit StreamCapture(ostream& s) : stream(s), buf(string(), ios::out), old(s.rdbuf(&buf)) {}
  ~StreamCapture() { stream.rdbuf(old); }
  std::string text() const {
    string t = buf.str();
    return std::string(t.c_str(), t.length());
  }

private:
  ostream& stream;
  stringbuf buf;
  streambuf* old;
};
