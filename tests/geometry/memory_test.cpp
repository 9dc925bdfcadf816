/*
 * Runs each check in a child process: after d3InstallOutOfMemoryHandler, both calling the current
 * new-handler and a failed allocation of 2^62 bytes must end with code 13, and the trailing
 * exit(0) makes a handler that returns fail.
 */
#include "geometry/model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

TEST(OutOfMemory, TheInstalledHandlerEndsTheProgramWithCode13) {
    EXPECT_EXIT(
        {
            d3InstallOutOfMemoryHandler();
            std::new_handler handler = std::get_new_handler();
            if (handler) handler();
            std::exit(0);
        },
        ::testing::ExitedWithCode(13), "");
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(OutOfMemory, AFailedAllocationEndsTheProgramWithCode13) {
    EXPECT_EXIT(
        {
            d3InstallOutOfMemoryHandler();
            volatile std::size_t huge = std::size_t(1) << 62;
            void* p = ::operator new(huge);
            ::operator delete(p);
            std::exit(0);
        },
        ::testing::ExitedWithCode(13), "");
}
#endif
