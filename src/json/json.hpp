// The JSON layer in one include: the value tree, the reader and the writer.
#pragma once

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"
