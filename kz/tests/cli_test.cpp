#include <gtest/gtest.h>
TEST(Kz, Builds) {}
