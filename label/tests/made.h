// The label of a render that the test expects to succeed.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label {

inline Label Made(std::string_view symbology, std::string_view data, const Options& options = {}) {
    Result<Label> made = Render(symbology, data, options);
    EXPECT_TRUE(made) << made.error().message;
    return made ? std::move(made).value() : Label{};
}

}  // namespace kivbcd::label
