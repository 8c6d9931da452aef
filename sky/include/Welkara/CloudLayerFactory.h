#pragma once
// Makes a cloud deck of a Welkara::CloudType for an atmosphere (the deck
// keeps the atmosphere's frame context). The deck belongs to the caller until
// it is added to the atmosphere's conditions. Null for a type outside 0..10,
// for a type whose deck class this build does not have, while the sky
// configuration is not loaded, and when memory runs out.
namespace Welkara {

class Atmosphere;
class CloudLayer;
struct FrameContext;

class CloudLayerFactory {
public:
    using Maker = CloudLayer* (*)(const FrameContext* context);

    static CloudLayer* Create(int type, Atmosphere* atmosphere);
    static CloudLayer* Create(int type, const FrameContext* context);

    // The deck class a type is made of; a null maker leaves the type
    // unavailable. Returns the maker it replaces.
    static Maker SetMaker(int type, Maker maker);
    static Maker GetMaker(int type);
};

} // namespace Welkara
