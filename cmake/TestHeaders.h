// Precompiled once for all test programs.
#include "cmake/CommonHeaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Core.h"
