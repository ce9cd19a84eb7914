#pragma once
// Each fuzz target defines LLVMFuzzerTestOneInput. With clang's libFuzzer it is the fuzzer's
// entry; elsewhere replay_main.cpp feeds it every file of the committed corpus.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
