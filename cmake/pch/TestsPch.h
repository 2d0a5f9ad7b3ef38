// The precompiled header of the test binaries and their support library.
#pragma once

#include "CorePch.h"

#include <gtest/gtest.h>
