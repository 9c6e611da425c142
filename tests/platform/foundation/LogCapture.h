#pragma once

#include "support/LogLines.h"

// Every line logged while it lives.
using LogCapture = testsupport::LogLines;
