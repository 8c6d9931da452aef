// Size generators: which configurations make one, the exponential spectrum's
// bins from the largest size down, the uniform model's coverage stop, and a
// zero coverage target.
#include "support/CumulusFixture.h"

#include "clouds/cumulus/CloudGenerator.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using CumulusTest::ScriptedGenerator;
using Welkara::CloudGenerator;
using Welkara::Configuration;

class CloudGeneratorTest : public ::testing::Test {
protected:
    // Settings live in a static store shared by all tests, so each one starts and ends with it
    // empty.
    CloudGeneratorTest() { Configuration::Clear(); }
    ~CloudGeneratorTest() override { Configuration::Clear(); }

    // Builds a generator from these keys alone, each prefixed with the deck's name, as in
    // deck-generation-model. The result is null when the configuration is refused, so callers
    // check it before use.
    std::unique_ptr<CloudGenerator> Make(const std::vector<std::pair<const char*, const char*>>& keys)
    {
        // Cleared on every call, because one test makes several generators and a key left from the
        // last case could complete a configuration meant to lack it.
        Configuration::Clear();
        for (const auto& key : keys) Configuration::Set((std::string("deck") + key.first).c_str(), key.second);
        return std::unique_ptr<CloudGenerator>(Welkara::CreateCloudGenerator("deck"));
    }
};

TEST_F(CloudGeneratorTest, MakesAGeneratorOnlyForAKnownModelWithSizesThatEndARun)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> keys;
        bool made;
    };
    // Model names are matched by case, so Random is unknown. Sizes of zero are refused because
    // such clouds cover nothing and would never bring a run to its coverage.
    const std::vector<Case> cases = {
        {"no model", {{"-generation-min-size", "1"}, {"-generation-max-size", "2"}}, false},
        {"unknown model", {{"-generation-model", "Random"}, {"-generation-min-size", "1"}, {"-generation-max-size", "2"}},
         false},
        {"random", {{"-generation-model", "random"}, {"-generation-min-size", "1"}, {"-generation-max-size", "2"}}, true},
        {"no minimum", {{"-generation-model", "random"}, {"-generation-max-size", "2"}}, false},
        {"no maximum", {{"-generation-model", "random"}, {"-generation-min-size", "1"}}, false},
        {"zero footprints", {{"-generation-model", "random"}, {"-generation-min-size", "0"}, {"-generation-max-size", "0"}},
         false},
        {"exponential",
         {{"-generation-model", "plank-exponential"}, {"-generation-min-size", "1"}, {"-generation-max-size", "2"},
          {"-generation-bandwidth", "0.5"}},
         true},
        {"exponential without bandwidth",
         {{"-generation-model", "plank-exponential"}, {"-generation-min-size", "1"}, {"-generation-max-size", "2"}},
         false},
    };
    for (const Case& c : cases) EXPECT_EQ(Make(c.keys) != nullptr, c.made) << c.what;
}

TEST_F(CloudGeneratorTest, TheExponentialSpectrumEmitsEachBinsCountFromTheLargestSizeDown)
{
    auto generator = Make({{"-generation-model", "plank-exponential"},
                           {"-generation-min-size", "100"},
                           {"-generation-max-size", "500"},
                           {"-generation-bandwidth", "100"},
                           {"-generation-alpha", "0.004"},
                           {"-generation-chi", "1"},
                           {"-generation-beta", "1"},
                           {"-generation-nu", "2"}});
    ASSERT_NE(generator, nullptr);
    const double area = 1e8, coverage = 0.4;
    generator->SetLayerArea(area);
    generator->SetCoverageTarget(coverage);
    // Reset follows the area and the target, here and after each later change of them, so that the
    // run starts from the new values.
    generator->Reset();

    // With 0.5 for every draw the widths fall on the bin centres, such as 450 for the bin from 400
    // to 500, which lets the loop below tell bins apart by width.
    ScriptedGenerator random(0.5);
    std::vector<std::pair<double, int>> bins; // bin size, clouds emitted
    double w = 0.0, d = 0.0, h = 0.0;
    while (generator->GetNextCloud(&w, &d, &h, &random)) {
        EXPECT_DOUBLE_EQ(w, d);
        // For a width of 450 this is 0.9 x 2 x 450 = 810.
        EXPECT_DOUBLE_EQ(h, w / 500.0 * 2.0 * w) << "(mean / max)^beta x nu x mean";
        // Only the last bin is compared, so a generator that came back to an earlier size would
        // add a fifth entry and fail the count below.
        if (bins.empty() || bins.back().first != w) bins.emplace_back(w, 0);
        ++bins.back().second;
    }
    // Bins centred on 450, 350, 250, 150: each gives the truncated spectrum count.
    ASSERT_EQ(bins.size(), 4u);
    double centre = 450.0;
    for (const auto& bin : bins) {
        EXPECT_DOUBLE_EQ(bin.first, centre);
        // The factor before the exponential is about 162.97, which gives 26.9, 40.2, 59.96 and
        // 89.4 clouds from the largest bin to the smallest.
        const double expected = 2.0 * area * 100.0 * std::pow(0.004, 3) * coverage / (3.14159265 * 1.0) *
                                std::exp(-0.004 * centre);
        // The fraction is cut, not rounded: 59.96 at 250 m means 59 clouds.
        EXPECT_EQ(bin.second, static_cast<int>(expected)) << centre;
        centre -= 100.0;
    }
    // Smaller clouds are the more numerous, 89 against 26.
    EXPECT_GT(bins.back().second, bins.front().second);

    // A zero target has no cloud in any bin.
    generator->SetCoverageTarget(0.0);
    generator->Reset();
    EXPECT_FALSE(generator->GetNextCloud(&w, &d, &h, &random));
}

TEST_F(CloudGeneratorTest, TheUniformModelStopsAtTheCloudThatReachesTheTarget)
{
    auto generator = Make({{"-generation-model", "random"}, {"-generation-min-size", "100"},
                           {"-generation-max-size", "300"}});
    ASSERT_NE(generator, nullptr);
    // Every footprint is pi x 100 x 100 (r = 0.5 gives 200 m); the area holds
    // 0.3 / (pi / 100) of them before the target.
    generator->SetLayerArea(1e6);
    generator->SetCoverageTarget(0.3);
    generator->Reset();
    ScriptedGenerator random(0.5);
    double w = 0.0, d = 0.0, h = 0.0;
    int made = 0;
    while (generator->GetNextCloud(&w, &d, &h, &random)) ++made;
    // 0.3 x 1e6 / 31415.9 is 9.55, so the tenth cloud is the one that reaches the target. It is
    // not handed out, hence the 1 taken off and nine made.
    EXPECT_EQ(made, static_cast<int>(std::ceil(0.3 * 1e6 / (3.14159265 * 1e4))) - 1);
    // The call that returns false has still written its outputs, so a caller must go by the result
    // and not by the size.
    EXPECT_DOUBLE_EQ(w, 200.0) << "the size that ended the run is written";
    // Neither key was set, so these are the defaults: a power of 0 makes the size ratio 1, and the
    // height equals the width.
    EXPECT_DOUBLE_EQ(h, 200.0) << "beta 0, nu 1";

    generator->SetCoverageTarget(0.0);
    generator->Reset();
    // With nothing to cover, the very first call ends the run.
    EXPECT_FALSE(generator->GetNextCloud(&w, &d, &h, &random));
}

TEST_F(CloudGeneratorTest, ARunOverAnAreaThatIsNotFiniteAndPositiveMakesNoCloud)
{
    // Such areas never reached their coverage: the uniform run went on for
    // ever, the exponential one made two billion clouds a bin.
    const std::vector<std::vector<std::pair<const char*, const char*>>> models = {
        {{"-generation-model", "random"}, {"-generation-min-size", "100"}, {"-generation-max-size", "300"}},
        {{"-generation-model", "plank-exponential"}, {"-generation-min-size", "100"}, {"-generation-max-size", "500"},
         {"-generation-bandwidth", "100"}, {"-generation-alpha", "0.004"}}};
    for (const auto& model : models) {
        auto generator = Make(model);
        ASSERT_NE(generator, nullptr);
        // Zero, a negative area, both infinities and NaN, each given to a generator that is reused
        // and reset.
        for (double area : {0.0, -1e6, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
            generator->SetLayerArea(area);
            generator->SetCoverageTarget(0.5);
            generator->Reset();
            ScriptedGenerator random(0.5);
            double w = 0.0, d = 0.0, h = 0.0;
            // Asks for one cloud instead of looping until the run ends, so a generator that never
            // stops fails the test and does not hang it. The message takes the model's name from
            // the first key, which has to stay first in each list.
            EXPECT_FALSE(generator->GetNextCloud(&w, &d, &h, &random)) << model[0].second << " over " << area;
        }
    }
}

} // namespace
