/*
 * Holds the JSON texts of the built-in presets as raw string literals, which the preset table
 * parses the first time it is used. The raw delimiter lets quotes and backslashes appear without
 * escapes. Each text lists eight channels and a watchdog of 0 and 0. A text that does not parse
 * ends the program when the table is first built, so every edit has to keep the JSON valid.
 */
#include "presets/preset_texts.hpp"

// The texts are laid out exactly as a saved configuration file, so a preset and a file saved from it
// read the same way.

namespace relvo::presets {

// Every channel is the same: func "null", inputs 0, both times 0 with base "s", and negate 0. The
// module name "Default" matches this preset's label, and it is the first entry of the table and of
// list_presets.
const std::string_view DEFAULT_PRESET_JSON = R"json({
  "version": 1,
  "module_name": "Default",
  "channels": [
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "null",
      "inputs": 0,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    }
  ],
  "watchdog": {
    "timeout_tenths": 0,
    "outputs": 0
  }
})json";

// Channel i uses func "direct" with inputs 1 << i, so each channel has exactly one bit set: 1 for
// the first, 16 for the fifth and 128 for the last. All times are 0 and nothing is negated. The
// module name equals the label "All Direct".
const std::string_view ALL_DIRECT_PRESET_JSON = R"json({
  "version": 1,
  "module_name": "All Direct",
  "channels": [
    {
      "func": "direct",
      "inputs": 1,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 2,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 4,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 8,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 16,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 32,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 64,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "direct",
      "inputs": 128,
      "t1": {
        "value": 0,
        "base": "s"
      },
      "t2": {
        "value": 0,
        "base": "s"
      },
      "negate": 0
    }
  ],
  "watchdog": {
    "timeout_tenths": 0,
    "outputs": 0
  }
})json";

// Every channel uses func "period" with inputs 0 and t2 fixed at 10 s, while t1 counts down from 8
// s on the first channel to 1 s on the last, so channel i has t1 = 8 - i. The module name "Test -
// _8down" differs from the label "8 Down Demo" given in the preset table, and list_presets carries
// the id and label, not the module name.
const std::string_view TIMED_DEMO_PRESET_JSON = R"json({
  "version": 1,
  "module_name": "Test - _8down",
  "channels": [
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 8,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 7,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 6,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 5,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 4,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 3,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 2,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    },
    {
      "func": "period",
      "inputs": 0,
      "t1": {
        "value": 1,
        "base": "s"
      },
      "t2": {
        "value": 10,
        "base": "s"
      },
      "negate": 0
    }
  ],
  "watchdog": {
    "timeout_tenths": 0,
    "outputs": 0
  }
})json";

}  // namespace relvo::presets
