// Build-time tool: draws the program's icon (a teal tile with the module's eight channel lamps) and writes
//   32x32.png, 128x128.png, 128x128@2x.png, relvo-config.svg, relvo-config.ico, relvo-config.icns  into <folder>,
//   and <window_icon.cpp>: the 32 x 32 RGBA image that the window uses, compiled into the program.
// Usage: make_icons <folder> <window_icon.cpp>. The raster images and the SVG come from one description of the
// picture, so they show the same thing; libpng writes the PNGs (which the ICO and ICNS embed).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 8-bit sRGB.
struct Rgb {
    int red, green, blue;
};

// The picture, in unit coordinates (0..1 both ways, y downwards): a rounded tile and two rows of four lamps,
// the upper row lit (white discs), the lower row unlit (white rings round a dark centre).
constexpr Rgb TEAL{13, 148, 136};
constexpr Rgb DARK{17, 94, 89};
constexpr Rgb WHITE{255, 255, 255};
constexpr double TILE_MARGIN = 0.03;
constexpr double TILE_CORNER_RADIUS = 0.2;
constexpr double LAMP_RADIUS = 0.075;
constexpr double UNLIT_CENTRE_RADIUS = 0.045;

enum class LampState { lit, unlit };

struct Lamp {
    double x, y;
    LampState state;
};

constexpr std::array<Lamp, 8> LAMPS = [] {
    std::array<Lamp, 8> all{};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            all[static_cast<std::size_t>(row * 4 + column)] = {0.2 + 0.2 * column, row == 0 ? 0.38 : 0.66,
                                                               row == 0 ? LampState::lit : LampState::unlit};
        }
    }
    return all;
}();

// The colour of the picture at one point; none outside the tile (transparent). The lamps do not overlap.
std::optional<Rgb> sample(double x, double y) {
    const double cx = std::clamp(x, TILE_MARGIN + TILE_CORNER_RADIUS, 1 - TILE_MARGIN - TILE_CORNER_RADIUS);
    const double cy = std::clamp(y, TILE_MARGIN + TILE_CORNER_RADIUS, 1 - TILE_MARGIN - TILE_CORNER_RADIUS);
    if (std::hypot(x - cx, y - cy) > TILE_CORNER_RADIUS) {
        return std::nullopt;
    }
    for (const Lamp& lamp : LAMPS) {
        const double d = std::hypot(x - lamp.x, y - lamp.y);
        if (d < LAMP_RADIUS) {
            return lamp.state == LampState::unlit && d <= UNLIT_CENTRE_RADIUS ? DARK : WHITE;
        }
    }
    return TEAL;
}

// RGBA, row by row, 4 x 4 samples per pixel.
Bytes draw(int size) {
    Bytes pixels(static_cast<std::size_t>(size * size * 4));
    constexpr int SAMPLES = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const std::optional<Rgb> c =
                        sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size);
                    if (c) {
                        r += c->red / 255.0;
                        g += c->green / 255.0;
                        b += c->blue / 255.0;
                        a += 1;
                    }
                }
            }
            const std::size_t at = static_cast<std::size_t>((py * size + px) * 4);
            const auto channel = [&](double premultiplied) {
                return static_cast<std::uint8_t>(a > 0 ? std::lround(255 * premultiplied / a) : 0);
            };
            pixels[at] = channel(r);
            pixels[at + 1] = channel(g);
            pixels[at + 2] = channel(b);
            pixels[at + 3] = static_cast<std::uint8_t>(std::lround(255 * a / (SAMPLES * SAMPLES)));
        }
    }
    return pixels;
}

// The same picture as an SVG on a 100 x 100 grid, shown at 256 pixels unless scaled.
std::string svg() {
    const auto hex = [](const Rgb& colour) {
        std::ostringstream out;
        out << '#' << std::hex << std::setfill('0') << std::setw(2) << colour.red << std::setw(2) << colour.green
            << std::setw(2) << colour.blue;
        return out.str();
    };
    const auto circle = [&](std::ostream& out, const Lamp& lamp, double radius, const Rgb& colour) {
        out << "  <circle cx=\"" << 100 * lamp.x << "\" cy=\"" << 100 * lamp.y << "\" r=\"" << 100 * radius
            << "\" fill=\"" << hex(colour) << "\"/>\n";
    };
    std::ostringstream out;
    out << std::setprecision(6);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 100 100\">\n"
        << "  <rect x=\"" << 100 * TILE_MARGIN << "\" y=\"" << 100 * TILE_MARGIN << "\" width=\""
        << 100 * (1 - 2 * TILE_MARGIN) << "\" height=\"" << 100 * (1 - 2 * TILE_MARGIN) << "\" rx=\""
        << 100 * TILE_CORNER_RADIUS << "\" fill=\"" << hex(TEAL) << "\"/>\n";
    for (const Lamp& lamp : LAMPS) {
        circle(out, lamp, LAMP_RADIUS, WHITE);
        if (lamp.state == LampState::unlit) {
            circle(out, lamp, UNLIT_CENTRE_RADIUS, DARK);
        }
    }
    out << "</svg>\n";
    return out.str();
}

// 8-bit RGBA PNG (not premultiplied), or nothing when libpng fails.
std::optional<Bytes> png(const Bytes& rgba, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr) == 0) {
        std::cerr << "make_icons: " << image.message << '\n';
        return std::nullopt;
    }
    Bytes out(length);
    if (png_image_write_to_memory(&image, out.data(), &length, 0, rgba.data(), 0, nullptr) == 0) {
        std::cerr << "make_icons: " << image.message << '\n';
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void put_le16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_le32(Bytes& out, std::uint32_t v) {
    put_le16(out, v & 0xffff);
    put_le16(out, v >> 16);
}

// ICO whose images are PNGs (read by every current system).
Bytes ico(const std::vector<std::pair<int, Bytes>>& images) {
    Bytes out;
    put_le16(out, 0);
    put_le16(out, 1);
    put_le16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [size, data] : images) {
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(0);
        out.push_back(0);
        put_le16(out, 1);
        put_le16(out, 32);
        put_le32(out, static_cast<std::uint32_t>(data.size()));
        put_le32(out, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.second.begin(), image.second.end());
    }
    return out;
}

Bytes icns(const std::vector<std::pair<std::string, Bytes>>& images) {
    Bytes body;
    for (const auto& [type, data] : images) {
        body.insert(body.end(), type.begin(), type.end());
        put_be32(body, static_cast<std::uint32_t>(data.size() + 8));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out{'i', 'c', 'n', 's'};
    put_be32(out, static_cast<std::uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool write_if_changed(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::string previous((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (previous == text) {
            return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool write(const std::string& path, const Bytes& data) {
    return write_if_changed(path, std::string(data.begin(), data.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icons <folder> <window_icon.cpp>\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::pair<int, Bytes>> pngs;
    for (const int size : {16, 32, 48, 128, 256}) {
        std::optional<Bytes> encoded = png(draw(size), size);
        if (!encoded) {
            return 1;
        }
        pngs.emplace_back(size, std::move(*encoded));
    }
    const auto png_of = [&](int size) {
        for (const auto& [s, data] : pngs) {
            if (s == size) {
                return data;
            }
        }
        return Bytes{};
    };
    bool ok = write(folder + "/32x32.png", png_of(32)) && write(folder + "/128x128.png", png_of(128)) &&
              write(folder + "/128x128@2x.png", png_of(256)) && write_if_changed(folder + "/relvo-config.svg", svg()) &&
              write(folder + "/relvo-config.ico", ico(pngs)) &&
              write(folder + "/relvo-config.icns",
                    icns({{"icp4", png_of(16)}, {"icp5", png_of(32)}, {"ic07", png_of(128)}, {"ic08", png_of(256)}}));

    const Bytes window = draw(32);
    std::ostringstream source;
    source << "// Generated by tools/make_icons. Do not edit.\n#include \"app/window_icon.hpp\"\n\n"
           << "#include <cstdint>\n\nnamespace relvo::app {\n\nnamespace {\nconstexpr std::uint8_t PIXELS[] = {";
    for (std::size_t i = 0; i < window.size(); ++i) {
        source << (i % 32 == 0 ? "\n    " : "") << static_cast<unsigned>(window[i]) << ',';
    }
    source << "\n};\n}  // namespace\n\nshell::WindowIcon window_icon() {\n    return {32, 32, PIXELS};\n}\n\n"
           << "}  // namespace relvo::app\n";
    ok = ok && write_if_changed(argv[2], source.str());
    if (!ok) {
        std::cerr << "make_icons: cannot write the icons\n";
        return 1;
    }
    return 0;
}
