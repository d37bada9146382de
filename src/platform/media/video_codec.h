#pragma once

// Video codecs the movie writer offers.
enum class VideoCodec { h264, hevc };
