#include <gtest/gtest.h>
#include "arrester/arrester.h"
