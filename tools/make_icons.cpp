// Build-time tool: draws the program's icon (a teal tile with the module's eight channel lamps) and writes
//   32x32.png, 128x128.png, 128x128@2x.png, relvo-config.ico, relvo-config.icns  into <folder>, and
//   <window_icon.cpp>: the 32 x 32 RGBA image that the window uses, compiled into the program.
// Usage: make_icons <folder> <window_icon.cpp>. Needs no image library: PNGs use stored (uncompressed) deflate.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
    double r, g, b, a;
};

// Coverage of the picture at one point in unit coordinates (0..1 both ways); later layers paint over earlier ones.
Colour sample(double x, double y) {
    const Colour clear{0, 0, 0, 0};
    const Colour teal{13 / 255.0, 148 / 255.0, 136 / 255.0, 1};
    const Colour dark{17 / 255.0, 94 / 255.0, 89 / 255.0, 1};
    const Colour white{1, 1, 1, 1};
    // Rounded tile.
    const double margin = 0.03;
    const double radius = 0.2;
    const double cx = std::clamp(x, margin + radius, 1 - margin - radius);
    const double cy = std::clamp(y, margin + radius, 1 - margin - radius);
    if (std::hypot(x - cx, y - cy) > radius) {
        return clear;
    }
    // Two rows of four lamps: the upper row lit (white), the lower row dark rings on the tile.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double lx = 0.2 + 0.2 * column;
            const double ly = row == 0 ? 0.38 : 0.66;
            const double d = std::hypot(x - lx, y - ly);
            if (row == 0 && d < 0.075) {
                return white;
            }
            if (row == 1 && d < 0.075) {
                return d > 0.045 ? white : dark;
            }
        }
    }
    return teal;
}

// RGBA, row by row, 4 x 4 samples per pixel.
Bytes draw(int size) {
    Bytes pixels(static_cast<std::size_t>(size * size * 4));
    constexpr int samples = 4;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour c = sample((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const std::size_t at = static_cast<std::size_t>((py * size + px) * 4);
            const auto channel = [&](double premultiplied) {
                return static_cast<std::uint8_t>(a > 0 ? std::lround(255 * premultiplied / a) : 0);
            };
            pixels[at] = channel(r);
            pixels[at + 1] = channel(g);
            pixels[at + 2] = channel(b);
            pixels[at + 3] = static_cast<std::uint8_t>(std::lround(255 * a / (samples * samples)));
        }
    }
    return pixels;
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

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

void put_chunk(Bytes& out, const char* type, const Bytes& body) {
    put_be32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put_be32(out, crc32(typed.data(), typed.size()));
}

Bytes png(const Bytes& rgba, int size) {
    Bytes raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        const auto row = rgba.begin() + y * size * 4;
        raw.insert(raw.end(), row, row + size * 4);
    }
    Bytes zlib{0x78, 0x01};
    std::uint32_t s1 = 1, s2 = 0;
    for (const std::uint8_t byte : raw) {
        s1 = (s1 + byte) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? 1 : 0);
        put_le16(zlib, static_cast<std::uint32_t>(length));
        put_le16(zlib, static_cast<std::uint32_t>(~length & 0xffff));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    put_be32(zlib, (s2 << 16) | s1);

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put_be32(header, static_cast<std::uint32_t>(size));
    put_be32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter method, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib);
    put_chunk(out, "IEND", {});
    return out;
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
        pngs.emplace_back(size, png(draw(size), size));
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
              write(folder + "/128x128@2x.png", png_of(256)) && write(folder + "/relvo-config.ico", ico(pngs)) &&
              write(folder + "/relvo-config.icns",
                    icns({{"icp4", png_of(16)}, {"icp5", png_of(32)}, {"ic07", png_of(128)}, {"ic08", png_of(256)}}));

    const Bytes window = draw(32);
    std::ostringstream source;
    source << "// Generated by tools/make_icons. Do not edit.\n#include \"app/window_icon.hpp\"\n\n"
           << "#include <cstdint>\n\nnamespace relvo::app {\n\nnamespace {\nconstexpr std::uint8_t pixels[] = {";
    for (std::size_t i = 0; i < window.size(); ++i) {
        source << (i % 32 == 0 ? "\n    " : "") << static_cast<unsigned>(window[i]) << ',';
    }
    source << "\n};\n}  // namespace\n\nshell::WindowIcon window_icon() {\n    return {32, 32, pixels};\n}\n\n"
           << "}  // namespace relvo::app\n";
    ok = ok && write_if_changed(argv[2], source.str());
    if (!ok) {
        std::cerr << "make_icons: cannot write the icons\n";
        return 1;
    }
    return 0;
}
