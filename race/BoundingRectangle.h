#pragma once

// A track section's rectangle on the ground plane in world coordinates (16.16, bounds inclusive).
class BoundingRectangle {
public:
    int minX = 0;
    int minZ = 0;
    int maxX = 0;
    int maxZ = 0;

    BoundingRectangle() = default;
    BoundingRectangle(int minX, int minZ, int maxX, int maxZ)
        : minX(minX), minZ(minZ), maxX(maxX), maxZ(maxZ) {}

    bool contains(int x, int z) const { return minX <= x && x <= maxX && minZ <= z && z <= maxZ; }
};
