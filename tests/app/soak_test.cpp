// A long run of the real window under seeded random input. TESSARAVINE_SOAK_SECONDS sets its
// length (60 by default; scripts/soak.sh runs it longer) and TESSARAVINE_SOAK_SEED its input.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gl_test_context.h"
#include "program_platform.h"
#include "program_run.h"
#include "program_window.h"

namespace {

constexpr double exitSeconds = 30.0;
// The corner the light cube's front face covers in the starting view (see program_run_test.cpp).
constexpr int cornerX0 = 720;
constexpr int cornerY1 = 90;
// Memory the first seconds of a run may still take: the driver builds its per-state code and
// caches as each mode, mesh and polygon mode is first drawn.
constexpr double settleSeconds = 10.0;
constexpr long residentGrowthLimitKilobytes = 1024;
// The driver takes and gives back a 1 MB block from one frame to the next, so single samples
// differ by that much with no growth at all; growth is measured on the lowest of many samples in
// each half of the run after settleSeconds, which a leak raises and the block does not.
constexpr double sampleSeconds = 0.1;
// X's default autorepeat starts 660 ms after a press; holds of at least 0.8 s go past it.
constexpr double autorepeatPastSeconds = 0.8;

double environmentNumber(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atof(value) : fallback;
}

struct ResidentSample {
    double seconds;
    long kilobytes;
};

// The smallest resident size sampled from fromSeconds on, up to toSeconds.
long lowestResident(const std::vector<ResidentSample>& samples, double fromSeconds,
                    double toSeconds) {
    long lowest = -1;
    for (const ResidentSample& sample : samples) {
        if (sample.seconds >= fromSeconds && sample.seconds <= toSeconds && sample.kilobytes > 0 &&
            (lowest < 0 || sample.kilobytes < lowest)) {
            lowest = sample.kilobytes;
        }
    }
    return lowest;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

bool lightCubeInCorner(const Screenshot& shot) {
    return shot.shareNear(cornerX0, 0, shot.width, cornerY1, lightCubeColour, screenTolerance) >
           0.95;
}

// True when some pixel shows neither the clear colour nor the light cube, which never moves: a
// spinning object is then in view, and the next frame must look different.
bool spinningObjectInView(const Screenshot& shot) {
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            Rgb pixel = shot.at(x, y);
            if (!near(pixel, clearColour, screenTolerance) &&
                !near(pixel, lightCubeColour, screenTolerance)) {
                return true;
            }
        }
    }
    return false;
}

class SoakTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the sanitizer runtime holds freed memory in its quarantine, so resident "
                        "size says nothing of the program's own; its leak check at exit runs in "
                        "every other real-program test";
#endif
        ASSERT_TRUE(x.connected());
    }

    void hold(const char* key, double seconds) {
        x.keyDown(key);
        sleepSeconds(seconds);
        x.keyUp(key);
    }

    XSession x;
};

TEST_F(SoakTest, RandomInputKeepsItDrawingWithFlatMemoryAndSilentUntilEsc) {
    const double seconds = environmentNumber("TESSARAVINE_SOAK_SECONDS", 60.0);
    const auto seed = static_cast<unsigned>(environmentNumber("TESSARAVINE_SOAK_SEED", 8));
    RecordProperty("seed", static_cast<int>(seed));
    const std::string versionLine = expectedVersionLine(lineEnd);

    ProgramRun run({PROGRAM_PATH, PROGRAM_DIR, {}, {}});
    Window window = showProgramWindow(x);
    ASSERT_NE(window, 0u);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // Every mode shows the spinning objects of the starting view, so frames can be waited for.
    auto shownAfterInput = [this, window] {
        EXPECT_TRUE(waitForNewFrames(x, window, framesAfterInput)) << "no new frames on screen";
        return x.capture(window);
    };
    // Mode 3, then R held for two seconds: one press, then only repeats, so mode 4 with its light
    // cube shows throughout the hold and after it. Were repeats counted as presses, the modes would
    // cycle many times a second under the hold.
    x.tapKey("r");
    shownAfterInput();
    x.tapKey("r");
    ASSERT_FALSE(lightCubeInCorner(shownAfterInput())) << "mode 3 shows no light cube";
    const double holdSeconds = 2.0;
    x.keyDown("r");
    auto holdStart = std::chrono::steady_clock::now();
    int holdSamples = 0;
    int samplesWithTheCube = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - holdStart).count() <
           holdSeconds) {
        ++holdSamples;
        samplesWithTheCube += lightCubeInCorner(shownAfterInput());
    }
    x.keyUp("r");
    EXPECT_EQ(samplesWithTheCube, holdSamples) << "R held for 2 s did not stay in mode 4";
    EXPECT_TRUE(lightCubeInCorner(shownAfterInput()));
    x.tapKey("r");
    EXPECT_FALSE(lightCubeInCorner(shownAfterInput())) << "one more press gives mode 1";

    std::mt19937 random(seed);
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const char* const arrows[] = {"Up", "Down", "Left", "Right"};
    const char* const opposites[] = {"Down", "Up", "Right", "Left"};

    std::vector<ResidentSample> samples;
    std::mutex samplesMutex;
    std::atomic<bool> sampling{true};
    std::thread sampler([&, pid = run.pid()] {
        while (sampling) {
            ResidentSample sample{elapsed(), residentKilobytes(pid)};
            {
                std::lock_guard<std::mutex> lock(samplesMutex);
                samples.push_back(sample);
            }
            sleepSeconds(sampleSeconds);
        }
    });
    int comparisons = 0;
    int unchangedFrames = 0;
    while (elapsed() < seconds && run.running()) {
        switch (between(0, 6)) {
            case 0:
                x.tapKey("r");
                break;
            case 1:
                x.tapKey("s");
                break;
            case 2:
                x.tapKey("p");
                break;
            case 3: {
                // There and back again, so the scene stays in view.
                int arrow = between(0, 3);
                double holdSeconds = uniform(autorepeatPastSeconds, 1.2);
                hold(arrows[arrow], holdSeconds);
                hold(opposites[arrow], holdSeconds);
                break;
            }
            case 4:
                hold("p", uniform(autorepeatPastSeconds, 1.2));
                break;
            case 5: {
                int dx = between(-15, 15);
                int dy = between(-15, 15);
                int steps = between(3, 12);
                for (int sign : {1, -1}) {
                    for (int step = 0; step < steps; ++step) {
                        x.moveMouseBy(sign * dx, sign * dy);
                        sleepSeconds(0.02);
                    }
                }
                break;
            }
            default: {
                int clicks = between(-8, 8);
                x.scroll(clicks);
                x.scroll(-clicks);
                break;
            }
        }

        // With nothing spinning in view the frames look alike and cannot be told apart; the view
        // may still be turning from the last input when the first picture is taken.
        if (spinningObjectInView(x.capture(window))) {
            bool drew = waitForNewFrames(x, window, framesAfterInput);
            if (drew || spinningObjectInView(x.capture(window))) {
                ++comparisons;
                unchangedFrames += !drew;
            }
        }
    }

    sampling = false;
    sampler.join();
    ASSERT_TRUE(run.running()) << "the program ended during the soak";
    EXPECT_EQ(unchangedFrames, 0) << "of " << comparisons << " comparisons with objects in view";
    EXPECT_GT(comparisons, 0) << "no object was ever in view";
    const double end = elapsed();
    const double middle = (settleSeconds + end) / 2;
    long firstHalf = lowestResident(samples, settleSeconds, middle);
    long secondHalf = lowestResident(samples, middle, end);
    std::cout << "soak: seed " << seed << ", " << comparisons << " comparisons, lowest resident "
              << firstHalf << " kB from " << settleSeconds << " s, " << secondHalf << " kB from "
              << middle << " s to " << end << " s\n";
    ASSERT_GT(firstHalf, 0) << "no sample after " << settleSeconds << " s";
    EXPECT_LT(secondHalf - firstHalf, residentGrowthLimitKilobytes);

    x.tapKey("Escape");
    EXPECT_EQ(run.waitForExit(exitSeconds), 0);
    // The version line is printed without a flush, so the whole run's output shows only here.
    EXPECT_EQ(run.output(), versionLine);
    EXPECT_EQ(programErrors(run.errors()), "") << run.errors();
}

}  // namespace
