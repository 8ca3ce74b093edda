import { testEverySize } from '../support/every_size.js';
import { tourScreens } from '../support/tour.js';

testEverySize('the screens of a first run and of a returning user', tourScreens);
