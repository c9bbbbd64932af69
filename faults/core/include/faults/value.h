// A result value of a fault study: a finite single-precision number, or an
// explicit "undefined" with its reason. Screens, printouts and the command
// line decide how an undefined value reads; no "nan" or "inf" ever leaves a
// core.
#pragma once

#include <optional>

namespace faults {

enum class Undefined {
  kRbusNotAvailable,  // GBUS has no inverse: nothing computed from RBUS
  kDivisionByZero,    // a divisor of exactly 0 (a zero impedance, ...)
  kOverflow,          // the result lies beyond the single-precision range
};

class Value {
 public:
  Value() = default;  // the number 0
  // A finite number as it is; a number that is not finite is kOverflow.
  static Value of(float number);
  static Value undefined(Undefined why);

  bool defined() const { return !why_.has_value(); }
  // The number of a defined value; asking an undefined one throws
  // std::logic_error.
  float number() const;
  // The reason of an undefined value; asking a defined one throws.
  Undefined why() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  float number_ = 0;
  std::optional<Undefined> why_;
};

}  // namespace faults
