import { testEverySize } from '../support/every_size.js';
import { tourLoading } from '../support/tour.js';

testEverySize('the loading screen', tourLoading);
