#pragma once

// The car model over the engine of the generated sample folder: the car, tuner-shop and 3D
// animation tables and the appearance library loaded as at start-up. Damaged scenes
// (tests/track/car_fixtures.py, written at build time) replace single resource files.

#include <filesystem>
#include <string>

#include "engine/loop/AppEngine.h"
#include "framework/ResourceManager.h"
#include "m3g/Group.h"
#include "tests/TestPaths.h"
#include "tests/engine/EngineFixture.h"
#include "track/CarModel.h"

template <class Base>
class CarModelFixtureOn : public EngineFixtureOn<Base> {
protected:
    static constexpr const char* kCarFixtures = VOSKET_CAR_FIXTURES;

    void SetUp() override {
        EngineFixtureOn<Base>::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->engine().loadCarData());
        ASSERT_TRUE(this->engine().loadTunershopData());
        ASSERT_TRUE(AppEngine::initAppearanceLibrary());
        ASSERT_TRUE(this->engine().getAnimationManager3D().loadAnimFile(this->engine().getResourceManager()));
    }

    // Makes the resource folder one of links whose named resources can be replaced.
    void prepareReplacements() {
        const std::string res = "/app/native/res";
        std::filesystem::remove(this->baseFolder() + "/app");
        std::filesystem::create_directories(this->baseFolder() + res);
        const std::string sample = std::string(EngineFixtureOn<Base>::kSampleFolder) + res;
        for (const auto& entry : std::filesystem::directory_iterator(sample)) {
            std::filesystem::create_symlink(
                entry.path(), this->baseFolder() + res + "/" + entry.path().filename().string());
        }
    }
    // The resource's file becomes the fixture (empty: the sample's own file again); the cache
    // forgets what it held.
    void replaceResource(int id, const std::string& fixture) {
        const std::string name = ResourceManager::getFileName(id);
        const std::string path = this->resourcePath(name);
        std::filesystem::remove(path);
        const std::string source =
            fixture.empty() ? std::string(EngineFixtureOn<Base>::kSampleFolder) + "/app/native/res/" + name
                            : std::string(kCarFixtures) + "/" + fixture;
        std::filesystem::create_symlink(source, path);
        for (int slot = 0; slot < ResourceManager::CACHE_SLOTS; ++slot)
            this->engine().getResourceManager().cacheUnload(slot);
    }

    int carCount() { return this->engine().getNumCars(); }
    // The chassis scene of a car as the sample holds it, loaded on its own (one reference).
    m3g::Node* chassisScene(int car) {
        return this->engine().getResourceManager().loadM3GNode(this->engine().getCarMeshChassisResID(car));
    }
};

using CarModelFixture = CarModelFixtureOn<::testing::Test>;
