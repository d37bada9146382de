#pragma once

#include <QImage>
#include <QRect>

#include <array>

// Whether a page of a file shows a picture the file also holds, however the page was made of it:
// smaller, turned, in grey, inverted, in black and white, its colours swapped or its own, set
// between bars or anywhere on a page of another colour, in a frame. A page is taken for a
// different picture only when none of these cheap ways of making it out of the picture comes
// close; its fine detail (the strokes of words), not its layout, has to differ. What a redacted
// save may keep of a file depends on it.
namespace PageLikeness {

// How the page comes closest to being made of the picture.
struct Match {
  double closeness = 0;  // 0...1: how closely the page's detail follows the picture's there
  int rotation = 0;      // clockwise degrees the picture is turned by (0, 90, 180, 270)
  QRect inPage;          // where it sits in the page; around it, bars of one colour
  QRect ofPicture;       // the part of the turned picture shown there
  QSize pictureSize;     // the turned picture's size, which that part is of
  QRgb bars = 0;         // the colour around it
  bool inverted = false;  // light where the picture is dark
  bool grey = false;      // the page has no colour
  bool bilevel = false;   // the page is black and white only
  // Which of the picture's red, green and blue each of the page's is (a writer that swapped red
  // and blue), or that the page follows the picture in lightness only, in colours of its own,
  // which it cannot be drawn anew in.
  std::array<int, 3> channels{0, 1, 2};
  bool recoloured = false;
};

Match closestMatch(const QImage& page, const QImage& picture);

// Whether the match is too close for the page to be shown to be a different picture.
bool showsThePicture(const Match& match);

// `picture` made into a page of `size` as `match` says the page was made (turned, placed, greyed,
// inverted, its colours swapped, in black and white); in 32-bit RGB, grey or black and white as
// the page is.
QImage drawnAs(const QImage& picture, QSize size, const Match& match);

}  // namespace PageLikeness
