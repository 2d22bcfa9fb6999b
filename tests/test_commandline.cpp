// The command line: the video output option before the items, and the items.
#include <gtest/gtest.h>

#include "app/commandline.h"
#include "testsupport.h"

using platform::TVideoOutput;

TEST(CommandLine, RendererOptionBeforeTheItems)
{
    struct Case {
        QStringList arguments;
        std::optional<TVideoOutput> renderer;
        QStringList items;
        int errors;
    } cases[] = {
        {{}, std::nullopt, {}, 0},
        {{"a.mkv", "b.mkv"}, std::nullopt, {"a.mkv", "b.mkv"}, 0},
        {{"--renderer=opengl", "a.mkv"}, TVideoOutput::OpenGL, {"a.mkv"}, 0},
        {{"--renderer=embed"}, TVideoOutput::Embedded, {}, 0},
        // The last of several wins; after an item the text is an item.
        {{"--renderer=embed", "--renderer=opengl", "a.mkv", "--renderer=embed"},
         TVideoOutput::OpenGL, {"a.mkv", "--renderer=embed"}, 0},
        // Not understood: reported, dropped, and the default stays.
        {{"--renderer=vulkan", "a.mkv"}, std::nullopt, {"a.mkv"}, 1},
        {{"--renderer", "a.mkv"}, std::nullopt, {"a.mkv"}, 1},
        {{"--renderer=OpenGL"}, std::nullopt, {}, 1},
        // Only this option is taken; anything else is the first item.
        {{"--rendererx=opengl"}, std::nullopt, {"--rendererx=opengl"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const TCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.Renderer, c.renderer);
        EXPECT_EQ(parsed.Items, c.items);
        EXPECT_EQ(parsed.Errors.size(), c.errors);
    }
    EXPECT_EQ(ParseCommandLine({QStringLiteral("--renderer=vulkan")}).Errors,
              QStringList{QStringLiteral(
                  "Unknown video output \"vulkan\" in --renderer=vulkan: use --renderer=opengl or --renderer=embed")});
}
