// The JSON layer in one include: the value tree, the reader and the writer.
#pragma once

#include "model/json_reader.hpp"
#include "model/json_value.hpp"
#include "model/json_writer.hpp"
