// The built-in constant list: values in order, faults past the end and on a
// value that is not a number.
#include "data/constant_list.h"

#include <gtest/gtest.h>

#include "data/failure.h"

namespace data {
namespace {

TEST(ConstantList, ReadsInOrderAndFailsPastTheEnd) {
  ConstantList list(" 1, 0.7, 2, 0.8,  3");
  EXPECT_EQ(list.next(), 1.0f);
  EXPECT_EQ(list.next(), 0.7f);
  EXPECT_EQ(list.next(), 2.0f);
  EXPECT_EQ(list.next(), 0.8f);
  EXPECT_EQ(list.next(), 3.0f);
  EXPECT_THROW(list.next(), Fatal);
  EXPECT_THROW(ConstantList("1,,2"), Fatal);
}

}  // namespace
}  // namespace data
