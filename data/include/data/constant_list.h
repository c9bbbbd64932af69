// A program's built-in list of constants ("1, 0.7, 2, 0.8"), read value by
// value in the order the program takes its tables from it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace data {

class ConstantList {
 public:
  // A value that is not a number is a program fault: throws Fatal.
  explicit ConstantList(std::string_view values);
  float next();  // reading past the end is a program fault: throws Fatal

 private:
  std::vector<float> values_;
  std::size_t pos_ = 0;
};

}  // namespace data
