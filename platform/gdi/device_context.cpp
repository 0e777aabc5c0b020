// Device contexts: creation and release, object selection, per-DC drawing state.
#include "platform/gdi/gdi_objects.h"

namespace gdi {
namespace {

// Each default object is counted in selections as if SelectObject had put it there, so a later
// select or DestroyDc can lower the counts without special cases. The stock bitmap's selectedInto
// stays unset because DCs share it.
DcObject* NewDc(bool screen) {
  auto* dc = new DcObject;
  dc->screen = screen;
  dc->bitmap = registry::StockBitmap();
  dc->brush = static_cast<BrushObject*>(registry::Stock(WHITE_BRUSH));
  dc->pen = static_cast<PenObject*>(registry::Stock(BLACK_PEN));
  ++dc->bitmap->selections;
  ++dc->brush->selections;
  ++dc->pen->selections;
  registry::Add(dc);
  return dc;
}

// Clears both ends of the link. The back pointer goes first, since the twin is reached through
// dc->twin.
void ReleaseTwin(DcObject* dc) {
  if (dc->twin != nullptr) dc->twin->twinOf = nullptr;
  dc->twin = nullptr;
}

// The twin link is cut before the DC is destroyed; otherwise the twin would keep a twinOf pointing
// at a dead DC.
void DestroyDc(DcObject* dc) {
  ReleaseTwin(dc);
  // The DC's objects stay alive; they are only no longer selected.
  --dc->bitmap->selections;
  if (dc->bitmap->selectedInto == dc) dc->bitmap->selectedInto = nullptr;
  --dc->brush->selections;
  --dc->pen->selections;
  registry::Destroy(dc);
}

}  // namespace

HDC GetDC(std::nullptr_t) {
  return NewDc(true);
}

int ReleaseDC(std::nullptr_t, HDC handle) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr || !dc->screen) return 0;
  DestroyDc(dc);
  return 1;
}

// The given DC is only validated, and null is accepted too. Nothing is copied from it: the new DC
// starts with the stock objects.
HDC CreateCompatibleDC(HDC handle) {
  if (handle != nullptr && registry::FindDc(handle) == nullptr) return nullptr;
  return NewDc(false);
}

BOOL DeleteDC(HDC handle) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr || dc->screen) return FALSE_;
  DestroyDc(dc);
  return TRUE_;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
  DcObject* dc = registry::FindDc(handle);
  GdiObject* object = registry::Find(objectHandle);
  if (dc == nullptr || object == nullptr) return nullptr;
  switch (object->kind) {
    case ObjectKind::Bitmap: {
      auto* bitmap = static_cast<BitmapObject*>(object);
      BitmapObject* old = dc->bitmap;
      // Must come before the ownership test: a non-stock bitmap already in this DC has
      // selectedInto set and would be refused.
      if (bitmap == old) return old;
      // A bitmap lives in one DC at a time; the stock bitmap is shared.
      if (!bitmap->stock && bitmap->selectedInto != nullptr) return nullptr;
      // Changes start only after every refusal, so a failed select leaves the DC and both bitmaps
      // as they were.
      --old->selections;
      if (old->selectedInto == dc) old->selectedInto = nullptr;
      ++bitmap->selections;
      if (!bitmap->stock) bitmap->selectedInto = dc;
      dc->bitmap = bitmap;
      return old;
    }
    case ObjectKind::Brush: {
      BrushObject* old = dc->brush;
      // Unlike a bitmap, a brush may be in several DCs at once, so it is only counted.
      --old->selections;
      dc->brush = static_cast<BrushObject*>(object);
      ++dc->brush->selections;
      return old;
    }
    case ObjectKind::Pen: {
      PenObject* old = dc->pen;
      --old->selections;
      dc->pen = static_cast<PenObject*>(object);
      ++dc->pen->selections;
      return old;
    }
    case ObjectKind::Dc:
    case ObjectKind::Region:
      return nullptr;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiObject* object = registry::Find(handle);
  if (object == nullptr || object->kind == ObjectKind::Dc) return FALSE_;
  // Tested ahead of the selection count, so a stock object gives TRUE even while DCs hold it.
  if (object->stock) return TRUE_;
  if (object->selections > 0) return FALSE_;
  if (object->kind == ObjectKind::Bitmap) {
    // A DC drawing into this bitmap as its twin stops doing so.
    auto* bitmap = static_cast<BitmapObject*>(object);
    // Being a twin does not count as a selection, so a linked bitmap can get this far; without the
    // release the DC's twin pointer would dangle.
    if (bitmap->twinOf != nullptr) ReleaseTwin(bitmap->twinOf);
  }
  registry::Destroy(object);
  return TRUE_;
}

HGDIOBJ GetCurrentObject(HDC handle, int kind) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr) return nullptr;
  switch (kind) {
    case OBJ_BITMAP:
      return dc->bitmap;
    case OBJ_BRUSH:
      return dc->brush;
    case OBJ_PEN:
      return dc->pen;
    default:
      return nullptr;
  }
}

HBITMAP GetSelectedBitmap(HDC handle) {
  DcObject* dc = registry::FindDc(handle);
  return dc == nullptr ? nullptr : dc->bitmap;
}

int SetStretchBltMode(HDC handle, int mode) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int old = dc->stretchMode;
  dc->stretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC handle) {
  DcObject* dc = registry::FindDc(handle);
  return dc == nullptr ? 0 : dc->stretchMode;
}

namespace {
bool TwinFits(const BitmapObject& twin, const BitmapObject& own) {
  return &twin != &own && !twin.stock && twin.width == own.width && twin.height == own.height &&
         twin.bitCount == own.bitCount;
}
}  // namespace

// The fit is checked at each use because SelectObject may have changed the DC's bitmap since the
// twin was set. A misfit only suspends the twin: the link stays, and drawing into it resumes once
// a matching bitmap is selected.
BitmapObject* DrawingTwin(const DcObject& dc) {
  return dc.twin != nullptr && TwinFits(*dc.twin, *dc.bitmap) ? dc.twin : nullptr;
}

BOOL SetDrawingTwin(HDC handle, HBITMAP twinHandle) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr) return FALSE_;
  if (twinHandle == nullptr) {
    ReleaseTwin(dc);
    return TRUE_;
  }
  BitmapObject* twin = registry::FindBitmap(twinHandle);
  // One DC per twin, as one DC per selected bitmap.
  if (twin == nullptr || !TwinFits(*twin, *dc->bitmap) ||
      (twin->twinOf != nullptr && twin->twinOf != dc)) {
    return FALSE_;
  }
  // Must precede the assignments: when the same twin is set again, this clears its twinOf, which
  // is then restored.
  ReleaseTwin(dc);
  dc->twin = twin;
  twin->twinOf = dc;
  return TRUE_;
}

BOOL SetBrushOrgEx(HDC handle, int x, int y, POINT* old) {
  DcObject* dc = registry::FindDc(handle);
  if (dc == nullptr) return FALSE_;
  if (old != nullptr) *old = dc->brushOrigin;
  dc->brushOrigin = POINT{x, y};
  return TRUE_;
}

}  // namespace gdi
