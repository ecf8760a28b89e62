// Writes the Velmora logo as an SVG file: one path element per part of the mark (the hexagon
// emblem and the seven letters), filled even-odd so the counters of O, R and A stay open.
// Usage: velmora-logogen <output.svg>
#include <cstdio>
#include <string>

#include "velmora_mark.h"

namespace {

std::string svgDocument() {
    using namespace velmora_tools;
    char header[256];
    snprintf(header, sizeof header,
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %.0f %.0f\" "
             "width=\"%.0f\" height=\"%.0f\">\n",
             kMarkWidth, kMarkHeight, kMarkWidth, kMarkHeight);
    std::string svg = header;
    svg += "  <title>Velmora</title>\n";
    svg += "  <g fill=\"#e8fbff\" fill-rule=\"evenodd\">\n";
    for (const MarkPart& part : velmoraMark()) {
        svg += "    <path id=\"" + part.name + "\" d=\"" + markPathData(part) + "\"/>\n";
    }
    svg += "  </g>\n</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: velmora-logogen <output.svg>\n");
        return 1;
    }
    const std::string svg = svgDocument();
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        printf("[ERROR] cannot write %s\n", argv[1]);
        return 1;
    }
    const bool ok = fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    if (fclose(f) != 0 || !ok) {
        printf("[ERROR] cannot write %s\n", argv[1]);
        return 1;
    }
    printf("[LOGO] wrote %s\n", argv[1]);
    return 0;
}
