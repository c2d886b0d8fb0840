#include "scenes/SceneFactory.h"

#include "scenes/SceneA01S01.h"
#include "scenes/SceneA01S02.h"
#include "scenes/SceneA01S03.h"
#include "scenes/SceneA01S04.h"
#include "scenes/SceneA02S03.h"
#include "scenes/SceneA03S01.h"
#include "scenes/SceneA03S02.h"
#include "scenes/SceneA03S03.h"
#include "scenes/SceneA03S04.h"
#include "scenes/SceneTesting.h"

std::shared_ptr<Scene> MakeScene(int id) {
    switch (id) {
        case 0: return std::make_shared<SceneTesting>();
        case 1: return std::make_shared<SceneA03S01>();
        case 2: return std::make_shared<SceneA03S02>();
        case 3: return std::make_shared<SceneA03S03>();
        case 4: return std::make_shared<SceneA03S04>();
        case 5: return std::make_shared<SceneA02S03>();
        case 6: return std::make_shared<SceneA01S01>();
        case 7: return std::make_shared<SceneA01S02>();
        case 8: return std::make_shared<SceneA01S03>();
        case 9: return std::make_shared<SceneA01S04>();
        default: return nullptr;
    }
}
