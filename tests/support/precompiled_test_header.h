// Precompiled once for every test suite: GoogleTest and the standard headers most
// tests use. Parsing GoogleTest dominates the compile time of a small test file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
