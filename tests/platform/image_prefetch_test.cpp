// Pictures decoded ahead on worker threads give exactly what decoding them on the spot gives,
// whichever order they are taken in, however often, and whether or not a worker got to them.
#include "platform/image_prefetch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/load_times.h"

namespace velmora {
namespace {

std::string demoPicture(const char* name) {
    return std::string(VELMORA_DEMO_SHOW_DIR) + "/assets/" + name;
}

void expectSame(const DecodedImage& actual, const DecodedImage& expected) {
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_TRUE(actual.pixels == expected.pixels);
}

TEST(ImagePrefetch, TakesGiveWhatDecodingGivesInAnyOrder) {
    const std::vector<std::string> listed = {demoPicture("images/nebula.png"),
                                             demoPicture("images/tile.png"),
                                             demoPicture("fonts/color/demo_neon_32.png"),
                                             demoPicture("images/no-such-picture.png"),
                                             std::string(VELMORA_FIXTURES_DIR) +
                                                 "/missing-resources/assets/images/broken.png",
                                             demoPicture("images/planet.png")};
    const std::string notListed = demoPicture("images/Logo.png");
    struct Take {
        std::string path;
        bool decoded; // a picture comes out
    };
    // Last first, one twice, one never listed; planet.png is never taken.
    const Take takes[] = {{listed[4], false}, {listed[2], true},  {listed[0], true},
                          {listed[2], true},  {listed[3], false}, {notListed, true},
                          {listed[1], true}};

    loadTimes() = LoadTimes{};
    startImagePrefetch(listed);
    for (const Take& take : takes) {
        SCOPED_TRACE(take.path);
        const DecodedImage image = decodePicture(take.path);
        EXPECT_EQ(image.pixels.empty(), !take.decoded);
        expectSame(image, decodeImageFile(take.path));
    }
    finishImagePrefetch();
    // Each listed picture once (those not yet taken may or may not have begun), plus the other.
    EXPECT_GE(loadTimes().picturesDecoded, 6);
    EXPECT_LE(loadTimes().picturesDecoded, 7);

    // With the prefetch over, a picture is decoded on the spot again.
    expectSame(decodePicture(listed[0]), decodeImageFile(listed[0]));
    EXPECT_GE(loadTimes().picturesDecoded, 7);
}

TEST(ImagePrefetch, FinishingWithPicturesNeverTakenReturns) {
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(demoPicture("images/nebula.png?") + std::to_string(i));
    many.push_back(demoPicture("images/poster.png"));
    startImagePrefetch(many);
    startImagePrefetch({demoPicture("images/city.png")});
    expectSame(decodePicture(demoPicture("images/city.png")),
               decodeImageFile(demoPicture("images/city.png")));
    finishImagePrefetch();
    finishImagePrefetch();
}

} // namespace
} // namespace velmora
