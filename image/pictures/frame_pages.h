// The pages of a frame list being saved: the frame pictures save only the frames that have a
// picture, so the first and last pages are the first and last of those.
#pragma once

class CFrameList;

// Whether no frame before the current one has a picture.
bool bIsFirstSavedPage(CFrameList& list);
// Whether no frame after the current one has a picture.
bool bIsLastSavedPage(CFrameList& list);
