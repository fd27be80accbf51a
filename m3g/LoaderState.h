#pragma once

#include <vector>

#include "m3g/Loader.h"
#include "m3g/LoaderData.h"

namespace midp {
class DataInputStream;
}

namespace m3g {

class AnimationController;
class AnimationTrack;
class Background;
class Group;
class KeyframeSequence;
class Node;
class Transformable;

// One load of a scene file: the object table, the framing of sections and objects, reference
// resolution and the object readers. Every load has its own state, so loads on several threads
// share nothing.
class LoaderState {
public:
    // name: what the messages call the file.
    explicit LoaderState(const char* name);
    // Releases the table from the last entry to the first: an object then still has the table's
    // reference to everything it names when it goes, so no release runs down a chain of objects.
    ~LoaderState();
    LoaderState(const LoaderState&) = delete;
    LoaderState& operator=(const LoaderState&) = delete;

    // Checks the identifier, then reads sections until the stream ends, and closes the stream.
    // False for a wrong identifier and for a refused file.
    bool loadFile(midp::DataInputStream& in);

    // The objects that no reference named, in file order / every entry of the table; each with a
    // new reference for the caller.
    midp::array<Object3D*> roots() const;
    midp::array<Object3D*> table() const;
    // Whether a line about the file has been printed: it was refused, or read only in part.
    bool told() const { return refused || toldDamaged || toldCompressed || toldExternal; }

    // Section and object framing. loadSection is false once the file has ended (or is refused).
    bool loadSection(midp::DataInputStream& in);
    void loadObjects(const signed char* data, int length);
    void loadObject(int type, const signed char* data, int length);

    // Reads an ObjectIndex and resolves it: the table entry when it exists, is not null and is of
    // class T (as m3g_cast tests it), else null. A resolved object is no longer a root.
    template <class T>
    T* getReference(ObjectData& in);
    // Reads an ObjectIndex that names something the engine does not keep (a material).
    void skipReference(ObjectData& in);

    // The parts of the base classes, in file order.
    void loadObject3D(ObjectData& in, Object3D* object);
    void loadTransformable(ObjectData& in, Transformable* object);
    void loadNode(ObjectData& in, Node* node);

    // One reader per object type; each returns a new object (count 0).
    Object3D* loadAnimationController(ObjectData& in);
    Object3D* loadAnimationTrack(ObjectData& in);
    Object3D* loadAppearance(ObjectData& in);
    Object3D* loadCamera(ObjectData& in);
    Object3D* loadCompositingMode(ObjectData& in);
    Object3D* loadPolygonMode(ObjectData& in);
    Object3D* loadGroup(ObjectData& in);
    Object3D* loadImage2D(ObjectData& in);
    Object3D* loadTriangleStripArray(ObjectData& in);
    Object3D* loadMesh(ObjectData& in);
    Object3D* loadTexture2D(ObjectData& in);
    Object3D* loadKeyframeSequence(ObjectData& in);
    Object3D* loadVertexArray(ObjectData& in);
    Object3D* loadVertexBuffer(ObjectData& in);
    Object3D* loadWorld(ObjectData& in);

private:
    // A table entry: the object (null for the types not read), whether a reference named it, and
    // the depth and walk size of the graph below it (itself included).
    struct Entry {
        Object3D* object;
        bool referenced;
        int depth;
        long long walk;
    };

    // Counts memory that an object takes beyond its bytes; refuses the file past MAX_MEMORY.
    void charge(long long bytes);
    Object3D* resolve(int index, bool (*accepts)(int classID));
    void loadGroupPart(ObjectData& in, Group* group);
    void append(Object3D* object);
    // One printed line about the file, each kind at most once per file.
    void tell(bool& told, const char* what);
    void refuse(const char* why);

    const char* name;
    std::vector<Entry> entries;
    // The references of the object being read: the deepest and the sum of their walks.
    int referenceDepth = 0;
    long long referenceWalk = 0;
    // What charge has counted so far.
    long long memory = 0;
    bool refused = false;
    bool toldDamaged = false;
    bool toldCompressed = false;
    bool toldExternal = false;
};

}  // namespace m3g
