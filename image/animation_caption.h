// The caption text shared by image animations.
#pragma once

// Frees the caption text (unload).
void FreeAnimationCaptionText();
