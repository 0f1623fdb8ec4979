#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "aces_test_util.h"
#include "core/aces/data_provider.h"

namespace orrindale {
namespace {

using test::Aces;
using test::TempDir;

std::string NumberedApps(int n) {
    std::string body;
    for (int i = 1; i <= n; ++i)
        body += "<App action=\"A\" id=\"" + std::to_string(i) + "\"><Part>P" + std::to_string(i) +
                "</Part></App>\n";
    return Aces(body);
}

// A window shows the first rows while the rest loads: the loading thread publishes its count, and
// another thread reads every record below that count, texts included, while records keep coming.
TEST(DataProviderLoadedRecord, AnotherThreadReadsPublishedRecordsDuringTheLoad) {
    constexpr int kApps = 30000;
    TempDir dir;
    auto file = dir.Write("big.xml", NumberedApps(kApps));

    DataProvider provider;
    std::mutex mutex;
    int published = 0;
    provider.SetProgressFunction([&](std::int64_t, std::int64_t) {
        std::lock_guard lock(mutex);
        published = provider.Count();
    });
    std::atomic<bool> done{false};
    std::thread loader([&] {
        provider.Load(file.string());
        done = true;
    });

    int checked = 0;
    int bad = 0;
    int readsDuringLoad = 0;
    while (!done) {
        int count;
        {
            std::lock_guard lock(mutex);
            count = published;
        }
        for (; checked < count; ++checked) {
            const AppObject& app = provider.LoadedRecord(checked);
            std::string part;
            for (const AppItem& item : app)
                if (item.Code == ek::Part) part = std::string(provider.Text(item.Value));
            if (app.Id() != checked + 1 || part != "P" + std::to_string(checked + 1)) ++bad;
            if (!done) ++readsDuringLoad;
        }
        std::this_thread::yield();
    }
    loader.join();

    EXPECT_EQ(bad, 0);
    EXPECT_GT(readsDuringLoad, 0);
    ASSERT_EQ(provider.Count(), kApps);
    // After the load the records in load order are the rows in file order, the same objects.
    for (int i = 0; i < kApps; i += 997) EXPECT_EQ(&provider.LoadedRecord(i), &provider.GetRecord(i));
}

}  // namespace
}  // namespace orrindale
