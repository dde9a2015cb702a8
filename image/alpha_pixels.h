// The premultiplied rows of a data block made straight.
#pragma once

class CDibData;

// Makes the 32-bit rows of a premultiplied block straight in place and marks the block
// straight; nothing for other blocks.
void StraightenDibData(CDibData* data);
