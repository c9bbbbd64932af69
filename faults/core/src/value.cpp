/*
 * Two factories fix whether a result is defined, and each accessor checks that state before it
 * answers.
 */
#include "faults/value.h"

#include <cmath>
#include <stdexcept>

namespace faults {

Value Value::of(float number) {
  if (!std::isfinite(number)) return undefined(Undefined::kOverflow);
  Value v;
  v.number_ = number;
  return v;
}

Value Value::undefined(Undefined why) {
  Value v;
  // number_ keeps its default 0, so two undefined values with the same reason compare equal.
  v.why_ = why;
  return v;
}

float Value::number() const {
  if (why_) throw std::logic_error("the number of an undefined value");
  return number_;
}

Undefined Value::why() const {
  if (!why_) throw std::logic_error("the reason of a defined value");
  return *why_;
}

}  // namespace faults
