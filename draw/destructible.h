// IDestructible: the second interface of the drawing layer's counted objects (contexts,
// surfaces): its one operation, the deleting destructor, is what the last Release reaches.
#pragma once

class IDestructible {
public:
    virtual ~IDestructible() = default;
};
