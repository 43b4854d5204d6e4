#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Builders of compressed sound files for the audio tests and the fuzz seeds: Ogg Vorbis encoded
// here, MP3 frames taken from a real encoding, and both with headers that state a length other
// than the one their data holds.
namespace sound_bytes {

// The bytes of a file of the source tree (SCENE_SOURCE_DIR), such as the real encodings the MP3
// builders take their frames from: tests/player/sound/data/tone_7_9s.mp3 (7.9 s of 22.05 kHz mono)
// and assets/demo/demo_music.mp3 (25 s of 32 kHz stereo).
inline std::vector<uint8_t> SourceFile(const char* path) {
  std::ifstream in(std::filesystem::path(SCENE_SOURCE_DIR) / path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size of the MPEG audio frame (Layer III of MPEG 1, 2 and 2.5) whose header starts at
// `header`, from its bitrate, rate and padding; 0 for a header of no size.
inline size_t Mp3FrameSize(const uint8_t* header) {
  static const int kBitrates[2][16] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG 1
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG 2 and 2.5
  static const int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const int version = (header[1] >> 3) & 3;  // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
  const int bitrate = kBitrates[version == 3 ? 0 : 1][header[2] >> 4];
  const int rate = kRates[version][(header[2] >> 2) & 3];
  if (bitrate == 0 || rate == 0) return 0;
  return size_t((version == 3 ? 144 : 72) * bitrate * 1000 / rate) + ((header[2] >> 1) & 1);
}

// The frames of MPEG audio data (Layer III of MPEG 1, 2 and 2.5), each with its header, in order;
// a frame that holds a Xing or Info header is left out. Stops at the first byte that is no frame.
inline std::vector<std::vector<uint8_t>> Mp3Frames(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> frames;
  size_t at = 0;
  while (at + 4 <= file.size() && file[at] == 0xFF && (file[at + 1] & 0xE0) == 0xE0) {
    const size_t size = Mp3FrameSize(&file[at]);
    if (size == 0 || at + size > file.size()) break;
    std::vector<uint8_t> frame(file.begin() + long(at), file.begin() + long(at + size));
    const std::string body(frame.begin(), frame.begin() + long(std::min<size_t>(size, 64)));
    if (body.find("Xing") == std::string::npos && body.find("Info") == std::string::npos)
      frames.push_back(std::move(frame));
    at += size;
  }
  return frames;
}

// The frames one after another.
inline std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> out;
  for (const auto& frame : frames)
    out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// An MP3 file of `frames` repeated `times` times, after a frame with a Xing or Info header (`tag`)
// that states `statedFrames` frames: decoders take the stated count as the file's length.
inline std::vector<uint8_t> Mp3WithStatedFrames(const std::vector<std::vector<uint8_t>>& frames,
                                                const char (&tag)[5], uint32_t statedFrames,
                                                int times = 1) {
  const std::vector<uint8_t>& first = frames.front();
  // The header goes after the side information: 32, 17 or 9 bytes by version and channels.
  const bool mpeg1 = ((first[1] >> 3) & 3) == 3, mono = (first[3] >> 6) == 3;
  const size_t at = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  std::vector<uint8_t> head(first.size(), 0);
  std::memcpy(head.data(), first.data(), 4);
  std::memcpy(&head[at], tag, 4);
  const uint8_t fields[8] = {0,
                             0,
                             0,
                             1,  // the frame count only
                             uint8_t(statedFrames >> 24),
                             uint8_t(statedFrames >> 16),
                             uint8_t(statedFrames >> 8),
                             uint8_t(statedFrames)};
  std::memcpy(&head[at + 4], fields, 8);
  std::vector<uint8_t> out = head;
  for (int i = 0; i < times; ++i)
    for (const auto& frame : frames)
      out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// An MP3 file of `frames` after a frame with a VBRI header (32 bytes after the frame's header,
// whatever its version) that states `statedFrames` frames and no table of contents. The header's
// frame has the form of the first of `frames` at the highest bitrate, which leaves it room.
inline std::vector<uint8_t> Mp3WithVbri(const std::vector<std::vector<uint8_t>>& frames,
                                        uint32_t statedFrames) {
  uint8_t header[4];
  std::memcpy(header, frames.front().data(), 4);
  header[2] = uint8_t((header[2] & 0x0F) | 0xE0);
  std::vector<uint8_t> out(Mp3FrameSize(header), 0);
  std::memcpy(out.data(), header, 4);
  uint32_t bytes = uint32_t(out.size());
  for (const auto& frame : frames)
    bytes += uint32_t(frame.size());
  const auto big = [](uint32_t v, int n) {
    std::vector<uint8_t> b;
    for (int i = n - 1; i >= 0; --i)
      b.push_back(uint8_t(v >> (8 * i)));
    return b;
  };
  std::vector<uint8_t> vbri = {'V', 'B', 'R', 'I'};
  for (const auto& field : {big(1, 2), big(0, 2), big(75, 2), big(bytes, 4), big(statedFrames, 4),
                            big(0, 2), big(1, 2), big(2, 2), big(1, 2)})
    vbri.insert(vbri.end(), field.begin(), field.end());
  std::copy(vbri.begin(), vbri.end(), out.begin() + 36);
  for (const auto& frame : frames)
    out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

// An Ogg Vorbis file of a quiet tone, encoded with libvorbisenc at its lowest quality.
inline std::vector<uint8_t> OggVorbisTone(double seconds, long rate = 22050, int channels = 1) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, -0.1f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  auto append = [&](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& header : headers)
    ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0)
    append(page);

  const long total = long(seconds * double(rate));
  constexpr long kStep = 1024;
  for (long done = 0;;) {
    const long n = std::min(kStep, total - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (int c = 0; c < channels; ++c)
        for (long i = 0; i < n; ++i)
          buffer[c][i] = 0.25f * float(std::sin(double(done + i) * 0.05 * (c + 1)));
    }
    vorbis_analysis_wrote(&dsp, int(std::max(n, 0L)));
    done += std::max(n, 0L);
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0)
          append(page);
      }
    }
    if (n <= 0) break;
  }
  while (ogg_stream_flush(&stream, &page) != 0)
    append(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Sets the checksum of the Ogg page that `page` holds whole.
inline void SetOggChecksum(std::vector<uint8_t>& page) {
  ogg_page view;
  view.header = page.data();
  view.header_len = 27 + page[26];
  view.body = page.data() + view.header_len;
  view.body_len = long(page.size()) - view.header_len;
  ogg_page_checksum_set(&view);
}

// The pages of an Ogg file, each whole, in order.
inline std::vector<std::vector<uint8_t>> OggPages(const std::vector<uint8_t>& ogg) {
  std::vector<std::vector<uint8_t>> pages;
  for (size_t at = 0; at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0;) {
    size_t size = 27 + size_t(ogg[at + 26]);
    for (size_t i = 0; i < ogg[at + 26] && at + 27 + i < ogg.size(); ++i)
      size += ogg[at + 27 + i];
    if (at + size > ogg.size()) break;
    pages.emplace_back(ogg.begin() + long(at), ogg.begin() + long(at + size));
    at += size;
  }
  return pages;
}

// The Ogg file with its last page's granule position (its stated length in samples) set to
// `granule`, and that page's checksum made right again.
inline std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> ogg, uint64_t granule) {
  std::vector<std::vector<uint8_t>> pages = OggPages(ogg);
  if (pages.empty()) return ogg;
  for (int i = 0; i < 8; ++i)
    pages.back()[6 + i] = uint8_t(granule >> (8 * i));
  SetOggChecksum(pages.back());
  ogg.resize(ogg.size() - pages.back().size());
  ogg.insert(ogg.end(), pages.back().begin(), pages.back().end());
  return ogg;
}

// The Ogg file with pages of another stream after its first page, which holds its stream's first
// header, `bytes` of them at the least, each as large as a page may be: a decoder that opens the
// file reads through them before it finds the other headers of its stream.
inline std::vector<uint8_t> WithOtherStreamAfterFirstPage(const std::vector<uint8_t>& ogg,
                                                          size_t bytes) {
  const std::vector<std::vector<uint8_t>> pages = OggPages(ogg);
  std::vector<uint8_t> out = pages.front();
  std::vector<uint8_t> other(27 + 255 + 255 * 255, 'x');
  std::memcpy(other.data(), pages.front().data(), 27);
  other[5] = 0;       // a page of the stream's middle
  other[14] ^= 0xFF;  // of another serial number
  other[26] = 255;    // with as many segments as a page holds
  std::fill(other.begin() + 27, other.begin() + 27 + 255, uint8_t(255));
  for (uint32_t sequence = 0; out.size() - pages.front().size() < bytes; ++sequence) {
    for (int i = 0; i < 4; ++i)
      other[18 + i] = uint8_t(sequence >> (8 * i));
    SetOggChecksum(other);
    out.insert(out.end(), other.begin(), other.end());
  }
  out.insert(out.end(), ogg.begin() + long(pages.front().size()), ogg.end());
  return out;
}

// The Ogg file with `holes` pages that each follow a lost one (a gap in the page sequence) and
// hold no packet, after its page `after`: each is a hole in the data, which a decoder meets as a
// read that gives nothing. The pages around them keep their sequence, checksums made right.
inline std::vector<uint8_t> WithHoles(const std::vector<uint8_t>& ogg, size_t after, int holes) {
  std::vector<uint8_t> out;
  uint32_t sequence = 0;
  const auto append = [&](std::vector<uint8_t> page) {
    for (int i = 0; i < 4; ++i)
      page[18 + i] = uint8_t(sequence >> (8 * i));
    ++sequence;
    SetOggChecksum(page);
    out.insert(out.end(), page.begin(), page.end());
  };
  const std::vector<std::vector<uint8_t>> pages = OggPages(ogg);
  for (size_t i = 0; i < pages.size(); ++i) {
    append(pages[i]);
    if (i != after) continue;
    // The stream's version, no flags, no granule position (0xFF...), its serial number, no
    // segments.
    std::vector<uint8_t> hole(27, 0);
    std::memcpy(hole.data(), pages[i].data(), 6);
    hole[5] = 0;
    std::fill(hole.begin() + 6, hole.begin() + 14, uint8_t(0xFF));
    std::memcpy(&hole[14], &pages[i][14], 4);
    for (int h = 0; h < holes; ++h) {
      ++sequence;  // the page lost before it
      append(hole);
    }
  }
  return out;
}

}  // namespace sound_bytes
