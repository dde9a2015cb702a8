// Tests on the public corpora (../shared/corpora beside the checkout, QX_CORPORA_DIR): without
// the corpus such a test is skipped with the place it looked in, or fails when CI is set, so
// that a CI run never passes without them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// In a test body or SetUp: returns from it, skipped or failed, when `folder` is missing.
#define QX_REQUIRE_CORPUS(folder)                                                            \
    do {                                                                                     \
        const std::filesystem::path qxCorpus_(folder);                                       \
        if (!std::filesystem::is_directory(qxCorpus_)) {                                     \
            if (std::getenv("CI") != nullptr) {                                              \
                FAIL() << "corpus missing at " << qxCorpus_ << " (CI is set)";               \
            }                                                                                \
            GTEST_SKIP() << "corpus not found at " << qxCorpus_                              \
                         << " (the public corpora are expected in ../shared/corpora beside " \
                            "the checkout)";                                                 \
        }                                                                                    \
    } while (false)
