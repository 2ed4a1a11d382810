// An argument larger than the memory the driver may use is refused, and
// the driver goes on serving: never an abort.
#include "support/temp_folder.h"
#include "support/velm_cmd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(VelmCmdMemory, AnArgumentTooLargeForTheMemoryIsRefusedAndTheDriverGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    TempDataFolder home;
    std::vector<std::string> env = {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + home.path().string()};
    ASSERT_EQ(run_velm_cmd(env, "\n").exit_code, 0);
    // Ten million pictures that are not even objects, then ten million
    // empty objects: decoding once reserved room for every one of them.
    std::string bytes_line = R"(product_create {"input":{"product":{},"images":[)";
    for (int i = 0; i < 10'000'000; ++i)
        bytes_line += i ? ",7" : "7";
    bytes_line += R"(],"coverImageIndex":0}})";
    std::string objects_line = R"(product_create {"input":{"product":{},"images":[)";
    for (int i = 0; i < 10'000'000; ++i)
        objects_line += i ? ",{}" : "{}";
    objects_line += R"(],"coverImageIndex":0}})";
    DriverRun run = run_velm_cmd_with_memory_limit(600 * 1024, env, bytes_line + "\n" + objects_line + "\nunits_list\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> replies;
    while (std::getline(lines, line))
        replies.push_back(line);
    ASSERT_EQ(replies.size(), 3u) << run.out.substr(0, 400);
    EXPECT_TRUE(replies[0].starts_with("err ")) << replies[0].substr(0, 200);
    EXPECT_TRUE(replies[1].starts_with("err ")) << replies[1].substr(0, 200);
    EXPECT_TRUE(replies[2].starts_with("ok [")) << replies[2];
#endif
}
