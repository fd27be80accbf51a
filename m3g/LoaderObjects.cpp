// The object readers of the scene file loader: one per object type, each over the data of one
// object on a stream of its own, with the parts of the base classes first. Every count read from
// the file is bounded by the bytes left in the object, so a damaged count never allocates more
// than the data could describe.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "m3g/AnimationController.h"
#include "m3g/AnimationTrack.h"
#include "m3g/Appearance.h"
#include "m3g/Background.h"
#include "m3g/Camera.h"
#include "m3g/CompositingMode.h"
#include "m3g/Fog.h"
#include "m3g/Group.h"
#include "m3g/Image2D.h"
#include "m3g/IndexBuffer.h"
#include "m3g/KeyframeSequence.h"
#include "m3g/LoaderState.h"
#include "m3g/Mesh.h"
#include "m3g/PolygonMode.h"
#include "m3g/Texture2D.h"
#include "m3g/VertexArray.h"
#include "m3g/VertexBuffer.h"
#include "m3g/World.h"

namespace m3g {

namespace {

// The camera projection type whose parameters are a matrix.
constexpr int PROJECTION_GENERIC = 48;
// Component counts of a vertex array whose values are read.
constexpr int MIN_COMPONENTS = 2;
constexpr int MAX_COMPONENTS = 4;

// The class test of a reference: the classes of m3g_cast through their isClassID, the animation
// classes and the background (which have no cast) by their class ID.
template <class T>
struct ReferenceClass {
    static bool accepts(int id) { return T::isClassID(id); }
};
template <>
struct ReferenceClass<AnimationController> {
    static bool accepts(int id) { return id == ClassID::ANIMATION_CONTROLLER; }
};
template <>
struct ReferenceClass<AnimationTrack> {
    static bool accepts(int id) { return id == ClassID::ANIMATION_TRACK; }
};
template <>
struct ReferenceClass<KeyframeSequence> {
    static bool accepts(int id) { return id == ClassID::KEYFRAME_SEQUENCE; }
};
template <>
struct ReferenceClass<Background> {
    static bool accepts(int id) { return id == ClassID::BACKGROUND; }
};

int readByte(ObjectData& in) {
    return in.readUnsignedByte();
}

bool readBool(ObjectData& in) {
    return in.readBoolean();
}

void readFloats(ObjectData& in, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = in.readFloatLE();
}

// A count of items that take at least itemBytes bytes each: a negative count (a UInt32 of 2^31 or
// more) is none, and no count exceeds what the bytes left in the object could hold.
int readCount(ObjectData& in, long long itemBytes) {
    const int count = in.readIntLE();
    if (count <= 0) return 0;
    return static_cast<int>(std::min<long long>(count, in.available() / std::max(itemBytes, 1LL)));
}

// count indices or strip lengths of width bytes each (1 and 2 unsigned, 4 signed), little-endian;
// values past the end of the object stay 0.
midp::array<int> readIndices(ObjectData& in, int count, int width) {
    midp::array<int> values(std::max(count, 0));
    const int present = std::min(values.length, in.available() / width);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.take(present * width));
    int* out = values.elements();
    for (int i = 0; i < present; ++i, bytes += width) {
        std::uint32_t value = 0;
        for (int b = 0; b < width; ++b) value |= static_cast<std::uint32_t>(bytes[b]) << (8 * b);
        out[i] = static_cast<int>(value);
    }
    return values;
}

}  // namespace

template <class T>
T* LoaderState::getReference(ObjectData& in) {
    return static_cast<T*>(resolve(in.readIntLE(), &ReferenceClass<T>::accepts));
}

// --- the parts of the base classes ------------------------------------------------------------

void LoaderState::loadObject3D(ObjectData& in, Object3D* object) {
    object->userID = in.readIntLE();
    // Tracks that resolve to null (a skipped type, the wrong class) are not attached. The others
    // are gathered first, so that the list takes its room once however long the file makes it.
    std::vector<AnimationTrack*> tracks;
    const int trackCount = readCount(in, 4);
    for (int i = 0; i < trackCount; ++i) {
        if (AnimationTrack* track = getReference<AnimationTrack>(in)) tracks.push_back(track);
    }
    object->reserveAnimationTracks(static_cast<int>(tracks.size()));
    for (AnimationTrack* track : tracks) object->addAnimationTrack(track);
    const int parameterCount = readCount(in, 8);
    for (int i = 0; i < parameterCount; ++i) {
        in.readIntLE();  // parameter ID
        const int length = in.readIntLE();
        if (length > 0) in.skip(length);
    }
}

void LoaderState::loadTransformable(ObjectData& in, Transformable* object) {
    loadObject3D(in, object);
    if (readBool(in)) {
        float translation[3], scale[3], orientation[4];
        readFloats(in, translation, 3);
        readFloats(in, scale, 3);
        readFloats(in, orientation, 4);
        object->setTranslation(translation[0], translation[1], translation[2]);
        object->setScale(scale[0], scale[1], scale[2]);
        object->setOrientation(orientation[0], orientation[1], orientation[2], orientation[3]);
    }
    if (readBool(in)) {
        float values[16];
        readFloats(in, values, 16);
        Transform matrix;
        matrix.set(values);
        object->setTransform(&matrix);
    }
}

void LoaderState::loadNode(ObjectData& in, Node* node) {
    loadTransformable(in, node);
    node->setRenderingEnable(readBool(in));
    node->setPickingEnable(readBool(in));
    node->setAlphaFactor(static_cast<float>(readByte(in)) / 255.0f);
    node->setScope(in.readInt());  // the one big-endian field of the file
    if (readBool(in)) {
        // Alignment: targets and references are read and not used; the references name no
        // object, so they leave the roots as they are.
        readByte(in);
        readByte(in);
        skipReference(in);
        skipReference(in);
    }
}

void LoaderState::loadGroupPart(ObjectData& in, Group* group) {
    loadNode(in, group);
    // As with the tracks: null children are skipped, the others added after one reservation.
    std::vector<Node*> children;
    const int childCount = readCount(in, 4);
    for (int i = 0; i < childCount; ++i) {
        if (Node* child = getReference<Node>(in)) children.push_back(child);
    }
    group->reserveChildren(static_cast<int>(children.size()));
    for (Node* child : children) group->addChild(child);
}

// --- the object readers -----------------------------------------------------------------------

Object3D* LoaderState::loadGroup(ObjectData& in) {
    auto* group = new Group();
    loadGroupPart(in, group);
    return group;
}

Object3D* LoaderState::loadWorld(ObjectData& in) {
    auto* world = new World();
    loadGroupPart(in, world);
    world->setActiveCamera(getReference<Camera>(in));
    // Backgrounds are not read: a reference to one finds a null entry.
    world->setBackground(getReference<Background>(in));
    return world;
}

Object3D* LoaderState::loadCamera(ObjectData& in) {
    auto* camera = new Camera();
    loadNode(in, camera);
    const int projection = readByte(in);
    if (projection == PROJECTION_GENERIC) {
        float values[16];
        readFloats(in, values, 16);
        Transform matrix;
        matrix.set(values);
        camera->setGeneric(&matrix);
    } else {
        float values[4];
        readFloats(in, values, 4);
        if (projection == Camera::PARALLEL) {
            camera->setParallel(values[0], values[1], values[2], values[3]);
        } else {
            camera->setPerspective(values[0], values[1], values[2], values[3]);
        }
    }
    return camera;
}

Object3D* LoaderState::loadMesh(ObjectData& in) {
    auto* mesh = new Mesh();
    loadNode(in, mesh);
    mesh->setVertexBuffer(getReference<VertexBuffer>(in));
    const int submeshCount = readCount(in, 8);
    mesh->setSubmeshCount(submeshCount);
    for (int i = 0; i < submeshCount; ++i) {
        mesh->setIndexBuffer(i, getReference<IndexBuffer>(in));
        mesh->setAppearance(i, getReference<Appearance>(in));
    }
    return mesh;
}

Object3D* LoaderState::loadAppearance(ObjectData& in) {
    auto* appearance = new Appearance();
    loadObject3D(in, appearance);
    appearance->setLayer(static_cast<signed char>(readByte(in)));
    appearance->setCompositingMode(getReference<CompositingMode>(in));
    // Fogs are not read: a reference to one finds a null entry.
    appearance->setFog(getReference<Fog>(in));
    appearance->setPolygonMode(getReference<PolygonMode>(in));
    skipReference(in);  // material: the engine has none
    const int textureCount = readCount(in, 4);
    for (int i = 0; i < textureCount; ++i) {
        // Every texture counts as referenced; the appearance has units 0 and 1 only.
        Texture2D* texture = getReference<Texture2D>(in);
        if (Appearance::validateTextureUnit(i)) appearance->setTexture(i, texture);
    }
    return appearance;
}

Object3D* LoaderState::loadCompositingMode(ObjectData& in) {
    auto* mode = new CompositingMode();
    loadObject3D(in, mode);
    mode->setDepthTestEnable(readBool(in));
    mode->setDepthWriteEnable(readBool(in));
    mode->setColorWriteEnable(readBool(in));
    mode->setAlphaWriteEnable(readBool(in));
    mode->setBlending(readByte(in));
    mode->setAlphaThreshold(static_cast<float>(readByte(in)) / 255.0f);
    const float factor = in.readFloatLE();
    const float units = in.readFloatLE();
    mode->setDepthOffset(factor, units);
    return mode;
}

Object3D* LoaderState::loadPolygonMode(ObjectData& in) {
    auto* mode = new PolygonMode();
    loadObject3D(in, mode);
    mode->setCulling(readByte(in));
    mode->setShading(readByte(in));
    mode->setWinding(readByte(in));
    mode->setTwoSidedLightingEnable(readBool(in));
    mode->setLocalCameraLightingEnable(readBool(in));
    mode->setPerspectiveCorrectionEnable(readBool(in));
    return mode;
}

Object3D* LoaderState::loadTexture2D(ObjectData& in) {
    auto* texture = new Texture2D();
    loadTransformable(in, texture);
    texture->setImage(getReference<Image2D>(in));
    const int red = readByte(in);
    const int green = readByte(in);
    const int blue = readByte(in);
    texture->setBlendColor(red << 16 | green << 8 | blue);
    texture->setBlending(readByte(in));
    const int wrapS = readByte(in);
    const int wrapT = readByte(in);
    texture->setWrapping(wrapS, wrapT);
    const int levelFilter = readByte(in);
    const int imageFilter = readByte(in);
    texture->setFiltering(levelFilter, imageFilter);
    return texture;
}

Object3D* LoaderState::loadImage2D(ObjectData& in) {
    auto* image = new Image2D();
    loadObject3D(in, image);
    const int format = readByte(in);
    const bool isMutable = readBool(in);
    const int width = in.readIntLE();
    const int height = in.readIntLE();
    midp::array<signed char> palette;
    // The pixel bytes in place in the file's bytes.
    const signed char* pixels = nullptr;
    int pixelBytes = 0;
    if (!isMutable) {
        palette = midp::array<signed char>(readCount(in, 1));
        in.readFully(palette);
        pixelBytes = readCount(in, 1);
        pixels = in.take(pixelBytes);
    }
    // Levels built from pixels the file does not hold would be zeros, at the full cost of
    // allocating and filtering them: an uncompressed image short of its indices (one byte a
    // pixel) or of its pixel bytes is a null object.
    const Image2DFormat* info = Image2D::formatInfo(format);
    if (!isMutable && info && info->sourceChannels > 0 && Image2D::isSizeSupported(width, height)) {
        const long long pixelCount = static_cast<long long>(width) * height;
        const long long needed = palette.length > 0 ? pixelCount : pixelCount * info->sourceChannels;
        if (pixelBytes < needed) {
            tell(toldDamaged, "damaged: an image holds fewer pixels than its size needs; it is null");
            midp::INCREF(image);
            midp::DECREF(image);
            return nullptr;
        }
    }
    // Sizes outside 1..Image2D::MAX_SIZE (a negative UInt32 among them) give no levels.
    image->set(format, width, height);
    long long levelBytes = 0;
    for (int level = 0; level < image->getLevelBufferCount(); ++level)
        levelBytes += image->getMipMapDataSize(level);
    charge(levelBytes);
    if (isMutable || refused) return image;
    // The buffers that build the levels count while they exist.
    if (memory + image->getCommitScratchSize() > Loader::MAX_MEMORY) {
        refuse("its images and animation tracks need too much memory");
        return image;
    }
    if (palette.length > 0) {
        image->commit(palette, pixels, pixelBytes);
    } else {
        image->commit(reinterpret_cast<const unsigned char*>(pixels), pixelBytes);
    }
    return image;
}

Object3D* LoaderState::loadVertexArray(ObjectData& in) {
    auto* array = new VertexArray();
    loadObject3D(in, array);
    const int type = readByte(in);
    const int components = readByte(in);
    const int encoding = readByte(in);
    // Unsigned: the file's counts go up to 65535, and a count with the top bit set must not turn
    // negative.
    int vertices = static_cast<std::uint16_t>(in.readShortLE());
    if (components < MIN_COMPONENTS || components > MAX_COMPONENTS) {
        // No values: the array keeps the file's component count and type, without vertices.
        array->setFormat(0, components, type);
        return array;
    }
    // Both encodings hold a component of the type's width for every component of every vertex:
    // no more vertices than the bytes left hold.
    if (const int vertexBytes = components * VertexArray::bytesPerComponent(type); vertexBytes > 0)
        vertices = std::min(vertices, in.available() / vertexBytes);
    // Other encodings (differences) are not read: the array keeps its storage without values. A
    // type without storage takes none.
    if (encoding != 0 || VertexArray::bytesPerComponent(type) == 0) {
        array->setFormat(vertices, components, type);
        return array;
    }
    // The values in place in the file's bytes, all present (the count is bounded above).
    array->setFormat(vertices, components, type,
                     in.take(vertices * components * VertexArray::bytesPerComponent(type)));
    return array;
}

Object3D* LoaderState::loadVertexBuffer(ObjectData& in) {
    auto* buffer = new VertexBuffer();
    loadObject3D(in, buffer);
    const auto red = static_cast<std::uint32_t>(readByte(in));
    const auto green = static_cast<std::uint32_t>(readByte(in));
    const auto blue = static_cast<std::uint32_t>(readByte(in));
    const auto alpha = static_cast<std::uint32_t>(readByte(in));
    buffer->setDefaultColor(static_cast<int>(alpha << 24 | red << 16 | green << 8 | blue));
    VertexArray* positions = getReference<VertexArray>(in);
    float bias[3];
    readFloats(in, bias, 3);
    const float scale = in.readFloatLE();
    buffer->setPositions(positions, scale, bias);
    buffer->setNormals(getReference<VertexArray>(in));
    buffer->setColors(getReference<VertexArray>(in));
    const int unitCount = readCount(in, 20);
    for (int unit = 0; unit < unitCount; ++unit) {
        VertexArray* texCoords = getReference<VertexArray>(in);
        float texBias[3];  // u, v, and w, which is not used
        readFloats(in, texBias, 3);
        const float texScale = in.readFloatLE();
        // Units other than 0 and 1 are ignored by the buffer.
        buffer->setTexCoords(unit, texCoords, texScale, texBias);
    }
    return buffer;
}

Object3D* LoaderState::loadTriangleStripArray(ObjectData& in) {
    auto* strips = new TriangleStripArray();
    loadObject3D(in, strips);
    switch (readByte(in)) {
        case 0:
            strips->setFirstIndex(in.readIntLE());
            break;
        case 1:
            strips->setFirstIndex(readByte(in));
            break;
        case 2:
            // Unsigned: a first index of 32768 or more stays a first index.
            strips->setFirstIndex(static_cast<std::uint16_t>(in.readShortLE()));
            break;
        case 128:
            strips->setIndices(readIndices(in, readCount(in, 4), 4));
            break;
        case 129:
            strips->setIndices(readIndices(in, readCount(in, 1), 1));
            break;
        case 130:
            strips->setIndices(readIndices(in, readCount(in, 2), 2));
            break;
        default:
            break;  // an unknown encoding sets no indices
    }
    strips->setStripLengths(readIndices(in, readCount(in, 4), 4));
    return strips;
}

Object3D* LoaderState::loadKeyframeSequence(ObjectData& in) {
    auto* sequence = new KeyframeSequence();
    loadObject3D(in, sequence);
    const int interpolation = readByte(in);
    const int repeatMode = readByte(in);
    const int encoding = readByte(in);
    const int duration = in.readIntLE();
    const int validFirst = in.readIntLE();
    const int validLast = in.readIntLE();
    int components = std::max(in.readIntLE(), 0);
    int keyframes = std::max(in.readIntLE(), 0);
    // Bounded by the data. A keyframe is a time and a value per component: a float (encoding 0),
    // a byte (1) or a 16-bit value (2), at least a byte in an unknown encoding; the quantised
    // encodings put a bias and a scale float per component first.
    const long long valueBytes = encoding == 0 ? 4 : encoding == 2 ? 2 : 1;
    const long long componentHeader = encoding == 1 || encoding == 2 ? 8 : 0;
    const long long left = in.available();
    components = static_cast<int>(std::min<long long>(components, left / (valueBytes + componentHeader)));
    const long long keyframeRoom = left - components * componentHeader;
    keyframes =
        static_cast<int>(std::min<long long>(keyframes, keyframeRoom / (4 + components * valueBytes)));

    sequence->setInterpolation(interpolation);
    sequence->repeatMode = repeatMode;
    sequence->setDuration(duration);
    sequence->setKeyframeSize(keyframes, components);
    sequence->setValidRange(validFirst, validLast);
    // Quantised encodings are not read: the keyframes stay as setKeyframeSize made them.
    if (encoding != 0) return sequence;
    midp::array<float> values(components);
    for (int i = 0; i < keyframes; ++i) {
        const int time = in.readIntLE();
        readFloats(in, values.elements(), components);
        sequence->setKeyframe(i, time, values);
    }
    return sequence;
}

Object3D* LoaderState::loadAnimationController(ObjectData& in) {
    auto* controller = new AnimationController();
    loadObject3D(in, controller);
    const float speed = in.readFloatLE();
    const float weight = in.readFloatLE();
    const int intervalStart = in.readIntLE();
    const int intervalEnd = in.readIntLE();
    const float referenceSequenceTime = in.readFloatLE();
    const int referenceWorldTime = in.readIntLE();
    controller->setActiveInterval(intervalStart, intervalEnd);
    controller->setPosition(referenceSequenceTime, referenceWorldTime);
    controller->setSpeed(speed, referenceWorldTime);
    controller->weight = weight;
    return controller;
}

Object3D* LoaderState::loadAnimationTrack(ObjectData& in) {
    auto* track = new AnimationTrack();
    loadObject3D(in, track);
    KeyframeSequence* sequence = getReference<KeyframeSequence>(in);
    AnimationController* controller = getReference<AnimationController>(in);
    const int property = in.readIntLE();
    // Every track of a sequence has a sample buffer of the sequence's size.
    if (sequence) charge(4LL * sequence->getComponentCount());
    track->setKeyframeSequence(sequence);
    track->setProperty(property);
    track->setController(controller);
    return track;
}

}  // namespace m3g
