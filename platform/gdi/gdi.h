#pragma once
// Device contexts, DIB sections and the drawing calls the control makes, with
// the system's names and semantics. Handles are pointers to objects that this
// module owns; every call validates its handles and fails (returns 0/FALSE)
// for one it does not know, so a stale or foreign handle never crashes.
// Everything runs on one thread.
#include <cstddef>
#include <cstdint>

namespace gdi {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int;
using COLORREF = uint32_t;  // 0x00BBGGRR

inline constexpr BOOL TRUE_ = 1;
inline constexpr BOOL FALSE_ = 0;

struct GdiObject;  // opaque base of every handle
struct DcObject;
struct BitmapObject;
struct BrushObject;
struct PenObject;
struct RegionObject;

using HGDIOBJ = GdiObject*;
using HDC = DcObject*;
using HBITMAP = BitmapObject*;
using HBRUSH = BrushObject*;
using HPEN = PenObject*;
using HRGN = RegionObject*;

struct POINT {
  LONG x = 0, y = 0;
};
struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct RGBQUAD {
  BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // > 0: bottom-up rows; < 0: top-down
  WORD biPlanes = 1;
  WORD biBitCount = 0;  // 1, 8, 24 or 32
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCPAINT = 0x00EE0086;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// A DIB section whose pixel memory would exceed this is refused: a hostile
// header then fails the load instead of exhausting memory.
inline constexpr size_t kDibSectionByteBudget = size_t{256} << 20;  // 256 MiB

// Screen device context ("GetDC(NULL)"); release it with ReleaseDC.
HDC GetDC(std::nullptr_t);
int ReleaseDC(std::nullptr_t, HDC dc);

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap, brush or pen and returns the object of that kind selected before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object currently selected into a DC and for stock objects (no-op TRUE).
BOOL DeleteObject(HGDIOBJ object);
// Typed handles convert to HGDIOBJ only where their definitions are visible;
// these overloads let callers pass them as the system's calls take them.
HGDIOBJ SelectObject(HDC dc, HBITMAP bitmap);
HGDIOBJ SelectObject(HDC dc, HBRUSH brush);
HGDIOBJ SelectObject(HDC dc, HPEN pen);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HRGN region);
HGDIOBJ ToGdiObject(HBITMAP bitmap);
HGDIOBJ ToGdiObject(HBRUSH brush);
HGDIOBJ ToGdiObject(HPEN pen);
HGDIOBJ ToGdiObject(HRGN region);
HGDIOBJ GetCurrentObject(HDC dc, int kind);  // kind: OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_BITMAP = 7;

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
// Colour table of the DIB section selected into dc (8- and 1-bit DIBs).
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
// With bits == nullptr fills info's header (and colour table) and returns nonzero;
// otherwise copies `lines` scan lines from `start` into bits in info's format.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
// Negative source or destination extents mirror; source and target may be the same DC.
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys,
                DWORD rop);
int SetStretchBltMode(HDC dc, int mode);  // returns the previous mode, 0 on failure
int GetStretchBltMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);

HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HGDIOBJ GetStockObject(int index);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
// Outline with the DC's pen, interior with the DC's brush; right/bottom exclusive.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// System colours (COLOR_WINDOWFRAME = 6, ...) from a fixed table of the standard values.
DWORD GetSysColor(int index);
inline constexpr int COLOR_WINDOWFRAME = 6;

// Rounded-rectangle region; a window takes it as its shape.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);  // returns 0 on failure

// Inspection for hosts and tests.
struct DibView {
  int width = 0, height = 0;  // height positive
  int bitCount = 0;
  bool topDown = false;
  size_t stride = 0;  // bytes per row
  uint8_t* bits = nullptr;
  // The pixels lie in memory mapped for this bitmap, whose pages are made
  // present only as they are first written; heap memory is already present.
  bool pagesOnFirstWrite = false;
};
bool GetDibView(HBITMAP bitmap, DibView* view);
HBITMAP GetSelectedBitmap(HDC dc);

// For a host that needs one painting over two backgrounds: until called again
// with nullptr, every drawing call on dc (blits, FillRect, Rectangle) draws the
// same into twin as well, a bitmap of the size and depth of the one selected
// in dc; a blit from dc onto itself reads the twin's own pixels for the twin.
// A twin of another size or depth is refused (FALSE).
BOOL SetDrawingTwin(HDC dc, HBITMAP twin);

struct LiveCounts {
  int dcs = 0;  // memory DCs and screen DCs not yet released
  int bitmaps = 0;
  int brushes = 0;
  int pens = 0;
  int regions = 0;
  int total() const { return dcs + bitmaps + brushes + pens + regions; }
};
LiveCounts GetLiveCounts();

}  // namespace gdi
